#pragma once
// The browser's link for a network war: the session every client shares
// (host/common/link_session.h) over Emscripten's WebSocket, the seats kept in the
// browser's storage through the page, and a new connection after each one lost.
#include <optional>
#include <string>

#include "host/common/link_channel.h"
#include "host/common/link_presence.h"
#include "host/common/link_session.h"
#include "host/web/web_socket.h"
#include "pc/link.h"

class WebLink : public LinkChannel {
 public:
  // From the page: creates a room (`create`), or enters the room of the page's address,
  // taking up the seat this browser keeps there. Nothing while a session goes on.
  void start(bool create);

  void attach() override;
  void send(const std::string& json) override;
  void playing(bool inWar) override;
  // Throws pc::ProgramEnd once the server has refused the seat, as the desktop's link does.
  bool deliver() override;
  void await(double seconds) override;

 private:
  LinkSession::Events sessionEvents();
  // What this player does to the server when it changed, and what the other does to the
  // page's status line.
  void tellDoings();
  void retryLater();
  static void retry(void* self);

  std::string server;
  WebSocket socket;
  std::optional<LinkSession> session;
  ReconnectBackoff backoff;
  long retryTimer = 0;
  bool seatedOnce = false;  // the server has seated this session once
  int keptSeat = 0;         // the seat the page kept that the session takes up
  LinkPresenceMemory presence;
  std::optional<bool> playingWar;  // the game is in the network war, once the host read it
  std::optional<protocol::Doing> opponentShown;  // on the page's status line
  bool delivered = false;                        // something reached the PC in this delivery
  std::optional<std::string> refusal;            // the server's reason, once it refused the seat
};

// The engine's one link, which the page starts (web_link_start).
WebLink& webLink();
