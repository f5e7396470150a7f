/*
 * Ties the WebSocket client, the session and the seat store together. deliver takes the client's
 * queued events and feeds them to the session, whose callbacks from sessionEvents pass the results
 * to the PC, the log and the store; send goes the other way, through the session to the client.
 * The callbacks leave their outcome in delivered and refusal, which deliver reads after the last
 * event.
 */
#include "host/net/net_link.h"

#include <cstdio>
#include <stdexcept>

#include "pc/errors.h"
#include "pc/state.h"
#include "protocol/room_code.h"

namespace {

LinkSession::Start startOf(const NetOptions& options) {
  return options.host ? LinkSession::Start::create : LinkSession::Start::join;
}

// The canonical form makes the session and the seat lookup use the same spelling of a code. The
// empty fallback is for a code that netOptionsFault would have refused.
std::string roomOf(const NetOptions& options) {
  if (options.join.empty()) return "";
  return protocol::canonicalRoomCode(options.join).value_or("");
}

// With no default case, a compiler can warn about a presence added later; the last case breaks out
// to the final return, so every path gives a name.
std::string presenceName(pc::LinkPresence presence) {
  switch (presence) {
    case pc::LinkPresence::none:
      return "none";
    case pc::LinkPresence::waitingForOpponent:
      return "absent";
    case pc::LinkPresence::present:
      return "present";
    case pc::LinkPresence::away:
      return "away";
    case pc::LinkPresence::serverLost:
      break;
  }
  return "server_lost";
}

}  // namespace

std::string netOptionsFault(const NetOptions& options) {
  if (options.host && !options.join.empty()) return "--host and --join cannot go together";
  if (!options.linked() && options.server != defaultServerUrl)
    return "--server goes with --host or --join";
  if (!options.join.empty() && !protocol::canonicalRoomCode(options.join))
    return "'" + options.join + "' is no room code (eight letters and digits, as K7QM-2XPA)";
  try {
    parseServerUrl(options.server);
  } catch (const std::invalid_argument& error) {
    return "--server " + options.server + ": " + error.what();
  }
  return "";
}

// Members are built in the order they are declared, so the seats are ready when the session looks
// one up. this->seats is needed there because the parameter of that name has been moved from. The
// client may already be connecting by then; its events stay queued until deliver takes them.
NetLink::NetLink(const NetOptions& options, SeatStore seats, std::string program,
                 std::function<void()> wake)
    : server(options.server),
      program(std::move(program)),
      seats(std::move(seats)),
      client(parseServerUrl(options.server), std::move(wake)),
      session(startOf(options), roomOf(options),
              options.join.empty() ? std::nullopt : this->seats.find(server, roomOf(options)),
              sessionEvents()) {}

LinkSession::Events NetLink::sessionEvents() {
  LinkSession::Events events;
  events.sendFrame = [this](const std::string& frame) { client.send(frame); };
  events.gameMessage = [this](const std::string& json) {
    if (log) log("received " + json);
    pc::deliverLinkMessage(json);
    delivered = true;
  };
  events.presence = [this](pc::LinkPresence now, double grace) {
    if (log) log("presence " + presenceName(now) + " " + std::to_string(static_cast<int>(grace)));
    presence.tell(now, grace);
    delivered = true;
  };
  events.seated = [this](const SeatTicket& ticket) {
    // A seat that cannot be stored is only reported; the war goes on without it.
    try {
      seats.keep(server, ticket);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: the seat is not kept: %s\n", program.c_str(), error.what());
    }
    pc::setLinkSeat(ticket.seat);
    pc::setLinkRoom(ticket.room);
    if (!roomShown) {
      // The code to give the other player, on a line of its own.
      std::printf("Room %s\n", ticket.room.c_str());
      std::fflush(stdout);
      roomShown = true;
    }
  };
  // Only noted here; deliver ends the program once it has gone through its events.
  events.refused = [this](const std::string& message) { refusal = message; };
  return events;
}

void NetLink::attach() {
  pc::setLinkSeat(session.seat());
  pc::setLinkRoom(session.room());
  presence.retellLater();
}

void NetLink::send(const std::string& json) {
  if (log) log("sent " + json);
  session.sendGame(json);
}

bool NetLink::deliver() {
  // Starts the result afresh for this delivery; the callbacks raise it to true while the events
  // are handled.
  delivered = presence.retellIfDue();
  for (WebSocketClient::Event& event : client.take()) {
    switch (event.kind) {
      case WebSocketClient::Event::opened:
        session.opened();
        break;
      case WebSocketClient::Event::closed:
        session.closed();
        break;
      case WebSocketClient::Event::frame:
        session.received(event.text);
        break;
    }
  }
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s: the server refused the seat: %s\n", program.c_str(), refusal.c_str());
    // Thrown on the caller's thread, so it can unwind the running program; runHeadless turns it
    // into the exit code.
    throw pc::ProgramEnd{seatRefusedExitCode};
  }
  return delivered;
}

// Only waits: what arrives stays queued for the next deliver.
void NetLink::await(double seconds) {
  client.waitForEvent(seconds);
}
