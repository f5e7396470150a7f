/*
 * Ties the WebSocket client, the link session, the kept seats and the PC's state together for a
 * network war. Options are checked and resolved into a server and a room before the link is built.
 * From then on deliver drives the incoming side: it takes the client's events and hands them to
 * the session, whose callbacks pass game messages and presence to the PC and note a seat taken or
 * refused. A refusal is stored first and acted on at the end of deliver, which throws ProgramEnd
 * or leaves the reason to lostSeat.
 */
#include "host/net/net_link.h"

#include <cstdio>
#include <stdexcept>

#include "host/common/error_lines.h"
#include "host/net/room_link.h"
#include "host/net/web_socket_tls.h"
#include "pc/errors.h"
#include "pc/state.h"
#include "protocol/codec.h"

namespace {

LinkSession::Start startOf(const NetOptions& options) {
  if (!options.watch.empty()) return LinkSession::Start::watch;
  return options.host ? LinkSession::Start::create : LinkSession::Start::join;
}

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

NetTarget netTarget(const NetOptions& options) {
  NetTarget target{parseServerUrl(options.server), ""};
  const std::string& room = options.watch.empty() ? options.join : options.watch;
  if (room.empty()) return target;
  JoinTarget join = parseJoinTarget(room);
  target.room = join.room;
  // A --server that spells out the default counts as not given, so a link's own server then takes
  // its place. With another --server the two urls have to agree.
  const bool serverGiven = options.server != defaultServerUrl;
  if (join.server && serverGiven && join.server->url() != target.server.url())
    throw std::invalid_argument("the link's server " + join.server->url() +
                                " is not that of --server, " + target.server.url());
  if (join.server) target.server = *join.server;
  return target;
}

std::string netOptionsFault(const NetOptions& options) {
  if (options.host && !options.join.empty()) return "--host and --join cannot go together";
  if (!options.watch.empty() && (options.host || !options.join.empty()))
    return "--watch goes with neither --host nor --join";
  if (!options.linked() && (options.server != defaultServerUrl || !options.ca.empty()))
    return "--server and --ca go with --host or --join";
  // Parsed alone first, so that a bad address is blamed on --server; what netTarget throws after
  // that concerns the room or link.
  try {
    parseServerUrl(options.server);
  } catch (const std::invalid_argument& error) {
    return "--server " + options.server + ": " + error.what();
  }
  NetTarget target;
  try {
    target = netTarget(options);
  } catch (const std::invalid_argument& error) {
    return (options.watch.empty() ? "--join " + options.join : "--watch " + options.watch) + ": " +
           error.what();
  }
  if (target.server.secure && !tlsBuilt())
    return target.server.url() + ": this build of the game has no TLS: use a ws:// server";
  if (!options.ca.empty() && !target.server.secure)
    return "--ca goes with a wss:// server, not " + target.server.url();
  return "";
}

NetLink::NetLink(const NetOptions& options, SeatStore seats, std::string program,
                 std::function<void()> wake)
    : NetLink(netTarget(options), options, std::move(seats), std::move(program), std::move(wake)) {}

// Members are built in the order the class declares them: server, program, seats and lock must
// stand before session there, because takeUpKeptSeat uses them while session is being built. The
// session's callbacks hold this, so the object must stay at its address.
NetLink::NetLink(const NetTarget& target, const NetOptions& options, SeatStore seats,
                 std::string program, std::function<void()> wake)
    : address(target.server),
      server(target.server.url()),
      program(std::move(program)),
      seats(std::move(seats)),
      client(target.server, options.ca, std::move(wake)),
      session(startOf(options), target.room,
              // A watcher takes no seat, not even one kept for the room.
              options.watch.empty() ? takeUpKeptSeat(target.room) : std::nullopt, sessionEvents()) {
}

std::optional<SeatTicket> NetLink::takeUpKeptSeat(const std::string& room) {
  if (room.empty()) return std::nullopt;
  try {
    std::optional<SeatStore::Kept> kept = seats.takeUp(server, room);
    if (!kept) return std::nullopt;
    lock = std::move(kept->lock);
    return kept->ticket;
  } catch (const std::exception& error) {
    // Not fatal: the session then starts without a ticket, as for a room with no kept seat.
    writeErrorLine(program + ": the seats kept cannot be read: " + error.what());
    return std::nullopt;
  }
}

LinkSession::Events NetLink::sessionEvents() {
  LinkSession::Events events;
  events.sendFrame = [this](const std::string& frame) { client.send(frame); };
  events.gameMessage = [this](const std::string& json) {
    if (log) log("received " + json);
    // Decoded just to pick out the deaths; the PC gets the text as received, even when decoding
    // yields no message.
    if (auto decoded = protocol::decodeServerMessage(json).message) {
      if (const auto* reveal = std::get_if<protocol::Reveal>(&*decoded)) deaths = reveal->deaths;
    }
    pc::deliverLinkMessage(json);
    delivered = true;
  };
  events.presence = [this](pc::LinkPresence now, double grace) {
    if (log) log("presence " + presenceName(now) + " " + std::to_string(static_cast<int>(grace)));
    presence.tell(now, grace);
    delivered = true;
  };
  events.seated = [this](const SeatTicket& ticket) {
    // The lock first: a seat file of a live game is always held.
    try {
      if (!lock.held())
        if (std::optional<SeatLock> taken = seats.hold(ticket.room, ticket.seat))
          lock = std::move(*taken);
      seats.keep(server, ticket);
    } catch (const std::exception& error) {
      writeErrorLine(program + ": the seat is not kept: " + error.what());
    }
    pc::setLinkSeat(ticket.seat);
    pc::setLinkRoom(ticket.room);
    // However often a seat is reported, the room is shown once. The flag also tells lostSeat that
    // a refusal came after the room was known and not at the start.
    if (!roomShown) {
      // The code to give the other player, on a line of its own.
      std::printf("Room %s\n", ticket.room.c_str());
      std::fflush(stdout);
      roomShown = true;
      if (roomKnown) roomKnown(ticket.room, roomLink(address, ticket.room));
    }
  };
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
  tellDoings();
}

void NetLink::tellDoings() {
  if (std::optional<std::string> frame = session.doingFrame()) {
    client.send(*frame);
    if (log) log(std::string("doing ") + protocol::doingName(session.doing()));
  }
  // A change is logged once, because the last value is remembered; a change back to none is
  // remembered but writes no line.
  if (session.opponentDoing() == opponentLogged) return;
  opponentLogged = session.opponentDoing();
  if (log && opponentLogged) log(std::string("opponent ") + protocol::doingName(*opponentLogged));
}

bool NetLink::deliver() {
  // Starts the flag afresh; the session's callbacks set it during the loop, so the result tells
  // whether this call brought the PC something.
  delivered = presence.retellIfDue();
  for (WebSocketClient::Event& event : client.take()) {
    switch (event.kind) {
      case WebSocketClient::Event::opened:
        open = true;
        session.opened();
        break;
      case WebSocketClient::Event::closed:
        open = false;
        session.closed();
        break;
      case WebSocketClient::Event::frame:
        session.received(event.text);
        break;
      case WebSocketClient::Event::untrusted:
        untrusted = event.text;
        break;
    }
  }
  tellDoings();
  if (!untrusted.empty()) {
    ending(program + ": " + untrusted);
    throw pc::ProgramEnd{seatRefusedExitCode};
  }
  // Stands before the throw below: when lostSeat has a reason, the game goes on without the link
  // and the refusal does not end it.
  if (!lostSeat().empty()) return delivered;
  if (!refusal.empty()) {
    ending(program + ": the server refused the seat: " + refusal);
    throw pc::ProgramEnd{seatRefusedExitCode};
  }
  return delivered;
}

void NetLink::await(double seconds) {
  client.waitForEvent(seconds);
}

std::string NetLink::trouble() const {
  if (!lostSeat().empty()) return "";
  return open ? "" : server + " does not answer, trying again";
}

std::string NetLink::lostSeat() const {
  // Empty while no room has been shown, and whenever refusalInWarEnds is true; in both cases
  // deliver answers a refusal by throwing.
  return roomShown && !refusalInWarEnds ? refusal : "";
}
