/*
 * Keeps one network-war session going over a WebSocket that may drop and be opened again. The
 * socket only queues its events; deliver, which the host calls from its wait loop, drains them
 * into the session, whose callbacks pass game messages to the PC, seats to the page and frames
 * back to the socket. The session outlives a lost connection: a close sets a timer, and the timer
 * opens the socket again for the same session. A refusal is only noted by its callback and ends
 * the program at the end of deliver.
 */
#include "host/web/web_link.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include "host/web/engine_link.h"
#include "host/web/web_bridge.h"
#include "host/web/web_link_bridge.h"
#include "pc/errors.h"
#include "pc/state.h"
#include "protocol/messages.h"
#include "protocol/room_code.h"

namespace {

// The page's texts fit this; a longer one is cut short.
constexpr int pageTextSize = 1024;

const char* presenceWord(pc::LinkPresence presence) {
  switch (presence) {
    case pc::LinkPresence::waitingForOpponent:
      return "absent";
    case pc::LinkPresence::present:
      return "here";
    case pc::LinkPresence::away:
      return "away";
    case pc::LinkPresence::serverLost:
      return "lost";
    case pc::LinkPresence::none:
      break;
  }
  return "";
}

}  // namespace

// The page starts the link: 1 creates a room, 0 enters the room of the page's address.
extern "C" EMSCRIPTEN_KEEPALIVE void web_link_start(int create) {
  webLink().start(create != 0);
}

WebLink& webLink() {
  static WebLink link;
  return link;
}

LinkChannel& engineLink() {
  return webLink();
}

void WebLink::start(bool create) {
  // A running session is left alone, even while its connection is down; only one refused for good
  // is replaced.
  if (session && !session->refusedForGood()) return;
  char text[pageTextSize];
  web_link_server(text, sizeof text);
  server = text;
  if (server.empty()) return;
  std::string room;
  std::optional<SeatTicket> ticket;
  if (!create) {
    web_link_room(text, sizeof text);
    const std::string typed = text;
    const std::optional<std::string> code = protocol::canonicalRoomCode(typed);
    if (!code) {
      web_link_refused("", ("\"" + typed + "\" is no room code.").c_str(), 0);
      return;
    }
    room = *code;
    char token[80];
    // Seat 0 means the page kept none, so the room is joined without a ticket.
    if (int seat = web_link_kept(room.c_str(), token, sizeof token))
      ticket = SeatTicket{room, seat, token};
  }
  session.emplace(create ? LinkSession::Start::create : LinkSession::Start::join, room, ticket,
                  sessionEvents());
  // The host may have read the war state before this session existed, so it is told now.
  if (playingWar) session->playing(*playingWar);
  seatedOnce = false;
  keptSeat = ticket ? ticket->seat : 0;
  refusal.reset();
  presence = {};
  opponentShown.reset();
  attach();
  socket.open(server);
}

LinkSession::Events WebLink::sessionEvents() {
  LinkSession::Events events;
  events.sendFrame = [this](const std::string& frame) { socket.send(frame); };
  events.gameMessage = [this](const std::string& json) {
    pc::deliverLinkMessage(json);
    delivered = true;
  };
  events.presence = [this](pc::LinkPresence now, double grace) {
    // The server tells the presence once it has seated or resumed this browser.
    seatedOnce = true;
    presence.tell(now, grace);
    web_link_opponent(presenceWord(now), "");
    delivered = true;
  };
  events.seated = [this](const SeatTicket& ticket) {
    seatedOnce = true;
    web_link_seated(ticket.room.c_str(), ticket.seat, ticket.token.c_str());
    pc::setLinkSeat(ticket.seat);
    pc::setLinkRoom(ticket.room);
  };
  // Only noted here, since this runs inside the session's own call; deliver throws once the queue
  // is drained.
  events.refused = [this](const std::string& message) { refusal = message; };
  return events;
}

void WebLink::attach() {
  // Runs at a start and before each program run, because the PC state is reset between runs and
  // loses the seat and room.
  const bool linked = session && !session->refusedForGood();
  pc::setLinkSeat(linked ? session->seat() : 0);
  pc::setLinkRoom(linked ? session->room() : "");
  if (linked)
    presence.retellLater();
  else
    presence = {};
}

void WebLink::send(const std::string& json) {
  if (session) session->sendGame(json);
}

void WebLink::playing(bool inWar) {
  playingWar = inWar;
  if (session) session->playing(inWar);
}

bool WebLink::deliver() {
  // Assigned afresh, so the result covers this call alone; the session's callbacks raise it during
  // the loop.
  delivered = presence.retellIfDue();
  while (std::optional<WebSocket::Event> event = socket.next()) {
    if (!session) continue;
    switch (event->kind) {
      case WebSocket::Event::Kind::opened:
        backoff.reset();
        session->opened();
        break;
      case WebSocket::Event::Kind::message:
        session->received(event->text);
        break;
      case WebSocket::Event::Kind::closed:
        session->closed();
        // A refusal noted earlier in this same loop counts too, so a close right behind it sets no
        // timer.
        if (refusal || session->refusedForGood()) break;
        if (!seatedOnce) web_link_unanswered(server.c_str());
        retryLater();
        break;
    }
  }
  if (session) tellDoings();
  if (refusal) {
    // Copied and cleared before the throw; left set, it would end the next run at its first
    // delivery.
    const std::string message = *refusal;
    refusal.reset();
    socket.close();
    // A kept seat the server never took up again is forgotten; one it took up is refused
    // only when another window takes it over, and stays kept.
    web_link_refused(session->room().c_str(), message.c_str(), seatedOnce ? 0 : keptSeat);
    throw pc::ProgramEnd{seatRefusedExitCode};
  }
  return delivered;
}

// Kept out of deliver, which the engine's waits pass through and so is instrumented for
// them at every call: this part never waits.
[[gnu::noinline]] void WebLink::tellDoings() {
  if (std::optional<std::string> frame = session->doingFrame()) socket.send(*frame);
  if (session->opponentDoing() == opponentShown) return;
  opponentShown = session->opponentDoing();
  if (opponentShown) web_link_opponent("", protocol::doingName(*opponentShown));
}

void WebLink::await(double seconds) {
  web_wait(seconds * 1000, 1);
}

void WebLink::retryLater() {
  // One timer at a time: a nonzero id means a new connection is already due.
  if (retryTimer != 0) return;
  // The timeout takes milliseconds: a backoff of 2 waits 2000.
  retryTimer = emscripten_set_timeout(retry, backoff.next() * 1000, this);
}

void WebLink::retry(void* self) {
  WebLink& link = *static_cast<WebLink*>(self);
  // Cleared first, so that a close of the new connection can set the timer again.
  link.retryTimer = 0;
  if (link.session && !link.session->refusedForGood()) link.socket.open(link.server);
}
