#pragma once
// The client's side of a network war, whatever carries its messages: taking a seat
// (a new room, a room's code, or a seat taken before and its token), passing the game's
// messages on and the server's back, sending again after a lost connection what the
// server had not taken, so that nothing typed is lost, and the other player's presence.
// A WebSocket of the desktop or of the browser drives it from the host's own thread.
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "pc/link.h"
#include "protocol/messages.h"

// A seat of a room and the secret that takes it up again.
struct SeatTicket {
  std::string room;
  int seat = 0;
  std::string token;
  bool operator==(const SeatTicket&) const = default;
};

class LinkSession {
 public:
  // A room of its own, a seat of the room, or only watching its war (no seat, no token).
  enum class Start { create, join, watch };
  struct Events {
    std::function<void(const std::string& frame)> sendFrame;   // to the server
    std::function<void(const std::string& json)> gameMessage;  // to the game
    std::function<void(pc::LinkPresence presence, double graceLeft)> presence;
    std::function<void(const SeatTicket& ticket)> seated;     // a seat taken: keep its ticket
    std::function<void(const std::string& message)> refused;  // no seat to be had: give up
  };
  // Creates a room or joins `room`; with a ticket, takes its seat up again.
  LinkSession(Start start, std::string room, std::optional<SeatTicket> ticket, Events events);

  // The seat played: the ticket's, else 1 for a new room and 2 for a joined one; 0 when
  // watching.
  int seat() const;
  // The room's code, empty while a new room has none.
  const std::string& room() const { return roomCode; }
  // Whether the server refused every seat: the session then does nothing more.
  bool refusedForGood() const { return gaveUp; }
  // What a host may say beside the game's screens of how the war ended: the seat taken up
  // again finds it ended by the other player, or this game's end was refused as the
  // other's came first. Empty once a game message is sent, or when there is nothing to say.
  const std::string& notice() const { return noticed; }

  // The transport: a connection is open, was lost, or brought a frame.
  void opened();
  void closed();
  void received(const std::string& frame);

  // A game message (plan, answer, end of the war), sent now or once seated again.
  void sendGame(const std::string& json);
  // The game went into the network war or back to its menu. With the war's own messages
  // this says what the player does, which the server passes on to the other player; a
  // host that never says it tells nothing of the kind.
  void playing(bool inWar);
  // What this player does now, as the other player is told it.
  protocol::Doing doing() const { return inWar ? warDoing : protocol::Doing::menu; }
  // The activity frame for the server when what the player does changed since it was last
  // told on this connection (then counted as told). The host sends it on after each
  // delivery and each game message: the session itself never waits on a send for it.
  std::optional<std::string> doingFrame();
  // What the other player's game last said it does, if anything.
  std::optional<protocol::Doing> opponentDoing() const { return opponent; }

 private:
  void takeSeat();
  void sendPending();
  void settle(const protocol::Resumed& resumed);
  void acknowledge(const protocol::ServerMessage& message);
  void refuse(const std::string& message);
  // Follows the war's messages, sent and received, in what the player does.
  void follow(const protocol::ClientMessage& message);
  void follow(const protocol::ServerMessage& message);

  struct Pending {
    std::string json;
    protocol::ClientMessage message;
  };

  Start start;
  std::string roomCode;
  std::optional<SeatTicket> ticket;
  Events events;
  std::string noticed;  // notice()
  bool connected = false, seated = false, gaveUp = false;
  bool everSeated = false;      // the server has answered once: a lost connection is told
  bool resumedOnce = false;     // the kept seat taken up, or none was kept at the start
  std::deque<Pending> pending;  // sent or not, not yet taken by the server
  bool watched = false;         // the host reads the game's menu and says where it is
  bool inWar = false;           // the game is in the network war, not at its menu
  bool warOver = false;         // the war the player was in is over: the next one is planned
  protocol::Doing warDoing = protocol::Doing::planning;  // in the war
  std::optional<protocol::Doing> told;                   // to the server on this connection
  std::optional<protocol::Doing> opponent;  // what the other player does, as the server told it
};

// The wait before each new attempt to connect: short at first, then longer, so that a
// server back within seconds is found at once and a lost one is not hammered.
class ReconnectBackoff {
 public:
  double next();
  void reset() { attempts = 0; }

 private:
  int attempts = 0;
};
