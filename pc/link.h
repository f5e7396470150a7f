#pragma once
// The link to the other player's machine, a device of the PC like a modem. The game
// sends and receives game messages, one JSON object each; the host carries them to the
// server and back, and keeps the seat, the room and the connection itself.
#include <optional>
#include <string>

namespace pc {

// Where the other player stands: none without a link; waitingForOpponent while the
// other seat is empty; away while the other player's connection is lost; serverLost
// while this machine's own connection is.
enum class LinkPresence { none, waitingForOpponent, present, away, serverLost };

// 0 when no network war is set up, else the seat this machine plays: 1 NATO, 2 WTO.
int linkSeat();
// The room's code, empty until the server has given one.
std::string linkRoom();
LinkPresence linkPresence();
// Seconds the away player has left to come back; 0 once the grace period is over (the
// war may then be ended), or when nobody is away.
double linkGraceLeft();

// Hands a game message to the host, which sends it on.
void linkSend(const std::string& json);
// The next game message that arrived, if any; lets the host deliver first.
std::optional<std::string> linkReceive();
// Waits until a game message arrives, the presence changes, a key is pressed or
// `seconds` have passed (0: no time limit), letting the host run meanwhile. A message
// not yet received, a presence changed since the game last asked for it, or a key in the
// type-ahead buffer ends it at once.
void linkWait(double seconds);
// The player left the room (Esc at a wait on the link): the host may close its link.
// Whether it did.
bool leaveLink();

}  // namespace pc
