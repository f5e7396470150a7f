#include "server/hall.h"

#include <algorithm>

#include "protocol/codec.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/secrets.h"

namespace {

using protocol::ErrorCode;

std::string sideName(int seat) {
  return seat == 1 ? "NATO" : "WTO";
}

void refuse(Client& client, ErrorCode code, const std::string& message) {
  client.send(errorText(code, message));
}

// One handler a message type for std::visit; a type without one does not compile.
template <class... Handlers>
struct ByType : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for the compilers that do not yet deduce an aggregate's arguments (clang 14).
template <class... Handlers>
ByType(Handlers...) -> ByType<Handlers...>;

const char* typeName(const protocol::ClientMessage& message) {
  return std::visit(ByType{
                        [](const protocol::Create&) { return "create"; },
                        [](const protocol::Join&) { return "join"; },
                        [](const protocol::Resume&) { return "resume"; },
                        [](const protocol::Plan&) { return "plan"; },
                        [](const protocol::Answer&) { return "answer"; },
                        [](const protocol::EndWar&) { return "end_war"; },
                    },
                    message);
}

}  // namespace

std::string errorText(ErrorCode code, const std::string& message) {
  serverMetrics().refused(protocol::errorCodeName(code));
  return protocol::encode(protocol::Error{code, message});
}

Hall::Hall(RoomStore& store, HallOptions options)
    : store_(store),
      options_(options),
      creations_(options.creationsPerMinute),
      failedJoins_(options.failedJoins),
      sweepEvery_(
          std::clamp<Clock::duration>(std::min(options.unjoinedLifetime, options.roomLifetime) / 10,
                                      std::chrono::seconds(1), std::chrono::minutes(10))),
      lastSweep_(Clock::now() - sweepEvery_) {}

void Hall::loadRooms() {
  for (StoredRoom& stored : store_.loadRooms()) adopt(std::move(stored));
}

void Hall::adopt(StoredRoom stored) {
  if (places_.count(stored.room.code)) return;
  const Clock::time_point now = Clock::now();
  Place place{std::move(stored.room), {}, {now, now}, {}, stored.changed};
  for (int seat = 1; seat <= 2; ++seat) {
    if (place.room.seatTaken(seat)) away_.insert(place.room.code);
  }
  const std::string code = place.room.code;
  places_.emplace(code, std::move(place));
}

std::vector<std::string> Hall::roomCodes() const {
  std::vector<std::string> codes;
  codes.reserve(places_.size());
  for (const auto& entry : places_) codes.push_back(entry.first);
  return codes;
}

void Hall::giveUp(const std::string& code, const std::string& why) {
  auto found = places_.find(code);
  if (found == places_.end()) return;
  for (Client* client : found->second.clients) {
    if (!client) continue;
    client->room.clear();
    client->seat = 0;
    refuse(*client, ErrorCode::busy, why);
    client->close();
  }
  away_.erase(code);
  places_.erase(found);
}

void Hall::receive(Client& client, std::string_view text) {
  received_ = Clock::now();
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(text);
  serverMetrics().messageReceived(decoded.message ? typeName(*decoded.message) : "invalid");
  if (!decoded.message) return refuse(client, decoded.error.code, decoded.error.message);
  const auto seated = [&] {
    if (client.seat == 0) return false;
    refuse(client, ErrorCode::outOfTurn,
           "This connection holds seat " + std::to_string(client.seat) + " of room " + client.room +
               " already.");
    return true;
  };
  std::visit(ByType{
                 [&](const protocol::Create&) {
                   if (!seated()) create(client);
                 },
                 [&](const protocol::Join& join) {
                   if (!seated()) this->join(client, join);
                 },
                 [&](const protocol::Resume& resume) { this->resume(client, resume); },
                 [&](const protocol::Plan& plan) {
                   play(client, "your plan",
                        [&](Room& room, int seat) { return room.plan(seat, plan); });
                 },
                 [&](const protocol::Answer& answer) {
                   play(client, "your answer",
                        [&](Room& room, int seat) { return room.answer(seat, answer); });
                 },
                 [&](const protocol::EndWar&) { endWar(client); },
             },
             *decoded.message);
}

void Hall::create(Client& client) {
  if (!mayCreate(client)) return;
  std::string code = newRoomCode();
  while (places_.count(code)) code = newRoomCode();
  open(client, code);
}

bool Hall::mayCreate(Client& client) {
  if (places_.size() >= options_.maxRooms) {
    serverMetrics().limitHit("max_rooms");
    refuse(client, ErrorCode::busy, "The server holds as many rooms as it can; try later.");
    return false;
  }
  const CreationLimit::Verdict verdict = creations_.allow(client.address, Clock::now());
  if (verdict == CreationLimit::Verdict::firstRefused) {
    logLine(LogLevel::warning, "limit hit: " + client.address + " made " +
                                   std::to_string(creations_.perMinute()) +
                                   " rooms in a minute; more are refused with busy");
  }
  if (verdict != CreationLimit::Verdict::allowed) {
    serverMetrics().limitHit("creations_per_minute");
    refuse(client, ErrorCode::busy,
           "This address has made " + std::to_string(creations_.perMinute()) +
               " rooms in the last minute; try again in a minute.");
    return false;
  }
  return true;
}

void Hall::open(Client& client, const std::string& code) {
  Room room;
  room.code = code;
  room.tokens[0] = newSeatToken();
  WallClock::time_point changed;
  if (!stored(room, changed)) {
    return refuse(client, ErrorCode::busy, "The server could not save the new room; try again.");
  }
  Place& place = places_[code];
  place.room = std::move(room);
  place.changed = changed;
  seat(client, place, 1);
  client.send(protocol::encode(protocol::Seated{code, 1, place.room.tokens[0]}));
  tellPresence(place, 1);
}

void Hall::join(Client& client, const protocol::Join& join) {
  if (shutOut(client)) return;
  auto found = places_.find(join.room);
  if (found == places_.end()) {
    return failedJoin(client, ErrorCode::noRoom, "There is no room " + join.room + ".");
  }
  Place& place = found->second;
  if (place.room.seatTaken(2)) {
    return refuse(client, ErrorCode::roomFull, "Both seats of room " + join.room + " are taken.");
  }
  Room joined = place.room;
  joined.tokens[1] = newSeatToken();
  if (!stored(joined, place.changed)) {
    return refuse(client, ErrorCode::busy, "The server could not save your seat; try again.");
  }
  place.room = std::move(joined);
  seat(client, place, 2);
  client.send(protocol::encode(protocol::Seated{join.room, 2, place.room.tokens[1]}));
  tellPresence(place, 2);
  tellPresence(place, 1);
}

void Hall::resume(Client& client, const protocol::Resume& resume) {
  if (shutOut(client)) return;
  auto found = places_.find(resume.room);
  if (found == places_.end()) {
    return failedJoin(client, ErrorCode::noRoom, "There is no room " + resume.room + ".");
  }
  Place& place = found->second;
  if (!sameToken(resume.token, place.room.tokens[resume.seat - 1])) {
    return failedJoin(client, ErrorCode::badToken,
                      "That is not the token of seat " + std::to_string(resume.seat) + " of room " +
                          resume.room + ".");
  }
  if (client.seat != 0 && (client.room != resume.room || client.seat != resume.seat)) {
    return refuse(client, ErrorCode::outOfTurn,
                  "This connection holds seat " + std::to_string(client.seat) + " of room " +
                      client.room + " already.");
  }
  if (Client* older = place.clients[resume.seat - 1]; older && older != &client) {
    older->room.clear();
    older->seat = 0;
    refuse(*older, ErrorCode::replaced, "This seat has been taken up on another connection.");
    older->close();
  }
  seat(client, place, resume.seat);
  client.send(protocol::encode(place.room.resumedFor(resume.seat)));
  tellPresence(place, resume.seat);
  tellPresence(place, 3 - resume.seat);
}

bool Hall::shutOut(Client& client) {
  const auto left = failedJoins_.shutOutFor(client.address, Clock::now());
  if (left == Clock::duration::zero()) return false;
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  refuse(client, ErrorCode::flood,
         "This address has asked for too many rooms that do not exist or with a wrong token; "
         "try again in " +
             std::to_string(seconds) + (seconds == 1 ? " second." : " seconds."));
  client.close();
  return true;
}

void Hall::failedJoin(Client& client, ErrorCode code, const std::string& message) {
  refuse(client, code, message);
  const Clock::time_point now = Clock::now();
  if (!failedJoins_.fail(client.address, now)) return;
  serverMetrics().limitHit("failed_joins");
  const auto left =
      std::chrono::ceil<std::chrono::seconds>(failedJoins_.shutOutFor(client.address, now));
  logLine(LogLevel::warning,
          "limit hit: " + client.address + " failed " + std::to_string(failedJoins_.failures()) +
              " joins in 10 minutes; its joins and resumes are refused with flood for " +
              std::to_string(left.count()) + " s");
}

void Hall::seat(Client& client, Place& place, int seat) {
  client.room = place.room.code;
  client.seat = seat;
  place.clients[seat - 1] = &client;
  place.graceToldOver[seat - 1] = false;
}

Hall::Place* Hall::placeOf(Client& client) {
  auto found = client.seat ? places_.find(client.room) : places_.end();
  if (found != places_.end()) return &found->second;
  refuse(client, ErrorCode::outOfTurn, "Create, join or resume a room first.");
  return nullptr;
}

void Hall::play(Client& client, const std::string& what,
                const std::function<RoomStep(Room&, int)>& step) {
  Place* place = placeOf(client);
  if (!place) return;
  // Each step works on a copy, which replaces the room only once it is stored.
  Room next = place->room;
  const RoomStep taken = step(next, client.seat);
  settle(*place, client, next, taken, what);
}

void Hall::endWar(Client& client) {
  Place* place = placeOf(client);
  if (!place) return;
  const int seat = client.seat;
  const protocol::Presence other = presenceFor(*place, seat);
  const std::string opponent = "The " + sideName(3 - seat) + " player";
  if (other.opponent == protocol::Opponent::absent) {
    return refuse(client, ErrorCode::outOfTurn, "No one has taken the other seat yet.");
  }
  if (other.opponent == protocol::Opponent::present) {
    return refuse(client, ErrorCode::outOfTurn, opponent + " is connected.");
  }
  if (other.graceLeft > 0) {
    return refuse(client, ErrorCode::outOfTurn,
                  opponent + " may come back for another " + std::to_string(other.graceLeft) +
                      (other.graceLeft == 1 ? " second." : " seconds."));
  }
  play(client, "the end of the war", [](Room& room, int seat) { return room.endWar(seat); });
}

void Hall::settle(Place& place, Client& client, Room& next, const RoomStep& step,
                  const std::string& what) {
  if (step.changed) {
    if (!stored(next, place.changed)) {
      return refuse(client, ErrorCode::busy, "The server could not save " + what + "; try again.");
    }
    place.room = std::move(next);
  }
  bool revealed = false;
  for (const Outgoing& outgoing : step.messages) {
    revealed = revealed || std::holds_alternative<protocol::Reveal>(outgoing.message);
    if (const auto* error = std::get_if<protocol::Error>(&outgoing.message)) {
      serverMetrics().refused(protocol::errorCodeName(error->code));
    }
    if (Client* seated = place.clients[outgoing.seat - 1]) {
      seated->send(protocol::encode(outgoing.message));
    }
  }
  if (revealed) serverMetrics().revealTook(Clock::now() - received_);
}

bool Hall::stored(const Room& room, WallClock::time_point& changed) {
  const WallClock::time_point now = WallClock::now();
  try {
    const Clock::time_point start = Clock::now();
    store_.saveRoom(room, now);
    serverMetrics().storeWriteTook(Clock::now() - start);
    changed = now;
    return true;
  } catch (const std::exception& failure) {
    logLine(LogLevel::error, failure.what());
    return false;
  }
}

std::map<std::string, size_t> Hall::roomsByPhase() const {
  // Every phase, so that a phase without rooms shows 0 rather than nothing.
  std::map<std::string, size_t> rooms{{"unjoined", 0}};
  for (const protocol::Phase phase :
       {protocol::Phase::planning, protocol::Phase::answering, protocol::Phase::over}) {
    rooms[protocol::phaseName(phase)] = 0;
  }
  for (const auto& [code, place] : places_) {
    ++rooms[place.room.seatTaken(2) ? protocol::phaseName(place.room.phase) : "unjoined"];
  }
  return rooms;
}

protocol::Presence Hall::presenceFor(const Place& place, int seat) const {
  const int other = 3 - seat;
  if (!place.room.seatTaken(other)) return {protocol::Opponent::absent, 0};
  if (place.clients[other - 1]) return {protocol::Opponent::present, 0};
  const auto away = Clock::now() - place.awaySince[other - 1];
  const auto left = std::chrono::ceil<std::chrono::seconds>(options_.grace - away).count();
  return {protocol::Opponent::away, static_cast<int>(left > 0 ? left : 0)};
}

void Hall::tellPresence(Place& place, int seat) {
  if (Client* client = place.clients[seat - 1]) {
    client->send(protocol::encode(presenceFor(place, seat)));
  }
}

void Hall::leave(Client& client) {
  auto found = client.seat ? places_.find(client.room) : places_.end();
  if (found == places_.end()) return;
  Place& place = found->second;
  const int seat = client.seat;
  client.room.clear();
  client.seat = 0;
  if (place.clients[seat - 1] != &client) return;
  place.clients[seat - 1] = nullptr;
  place.awaySince[seat - 1] = Clock::now();
  place.graceToldOver[seat - 1] = false;
  away_.insert(place.room.code);
  tellPresence(place, 3 - seat);
}

void Hall::tick() {
  for (auto code = away_.begin(); code != away_.end();) {
    auto found = places_.find(*code);
    bool waiting = false;
    if (found != places_.end()) {
      Place& place = found->second;
      for (int seat = 1; seat <= 2; ++seat) {
        if (!place.room.seatTaken(seat) || place.clients[seat - 1] ||
            place.graceToldOver[seat - 1]) {
          continue;
        }
        if (Clock::now() - place.awaySince[seat - 1] < options_.grace) {
          waiting = true;
          continue;
        }
        place.graceToldOver[seat - 1] = true;
        tellPresence(place, 3 - seat);
      }
    }
    code = waiting ? std::next(code) : away_.erase(code);
  }
  if (Clock::now() - lastSweep_ < sweepEvery_) return;
  lastSweep_ = Clock::now();
  creations_.forgetIdle(lastSweep_);
  failedJoins_.forgetIdle(lastSweep_);
  giveUpLeftRooms();
}

void Hall::giveUpLeftRooms() {
  const WallClock::time_point now = WallClock::now();
  for (auto entry = places_.begin(); entry != places_.end();) {
    const Place& place = entry->second;
    const auto lifetime =
        place.room.seatTaken(2) ? options_.roomLifetime : options_.unjoinedLifetime;
    const bool left = !place.clients[0] && !place.clients[1] && now - place.changed > lifetime;
    if (!left) {
      ++entry;
      continue;
    }
    try {
      store_.removeRoom(entry->first);
    } catch (const std::exception& failure) {
      logLine(LogLevel::error, failure.what());
    }
    away_.erase(entry->first);
    entry = places_.erase(entry);
  }
}
