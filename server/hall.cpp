#include "server/hall.h"

#include <algorithm>
#include <memory>

#include "protocol/codec.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/secrets.h"

namespace {

using protocol::ErrorCode;

// The shortest time between two activities of one seat passed on to the other.
constexpr auto activitySpacing = std::chrono::seconds(1);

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
                        [](const protocol::Activity&) { return "activity"; },
                        [](const protocol::Watch&) { return "watch"; },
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
  // Those waiting for the room's save, unless seated in it and told already.
  const auto& seated = found->second.clients;
  for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
    if (waiting->second != code) {
      ++waiting;
      continue;
    }
    if (std::find(seated.begin(), seated.end(), waiting->first) == seated.end()) {
      refuse(*waiting->first, ErrorCode::busy, why);
      waiting->first->close();
    }
    waiting = waiting_.erase(waiting);
  }
  dismissWatchers(found->second, why);
  away_.erase(code);
  places_.erase(found);
}

void Hall::receive(Client& client, std::string_view text) {
  received_ = Clock::now();
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(text);
  // A frame held is counted when it is handled.
  if (Place* saving = decoded.message ? savingFor(client, *decoded.message) : nullptr) {
    waiting_[&client] = saving->room.code;
    saving->held.emplace_back(&client, std::string(text));
    return;
  }
  serverMetrics().messageReceived(decoded.message ? typeName(*decoded.message) : "invalid");
  if (!decoded.message) return refuse(client, decoded.error.code, decoded.error.message);
  const auto seated = [&] {
    if (client.room.empty()) return false;
    refuse(client, ErrorCode::outOfTurn,
           client.watching() ? "This connection watches room " + client.room + " already."
                             : "This connection holds seat " + std::to_string(client.seat) +
                                   " of room " + client.room + " already.");
    return true;
  };
  std::visit(ByType{
                 [&](const protocol::Create&) {
                   if (!seated()) create(client);
                 },
                 [&](const protocol::Join& join) {
                   if (!seated()) this->join(client, join);
                 },
                 [&](const protocol::Resume& resume) {
                   if (!client.watching() || !seated()) this->resume(client, resume);
                 },
                 [&](const protocol::Plan& plan) {
                   play(client, "your plan",
                        [&](Room& room, int seat) { return room.plan(seat, plan); });
                 },
                 [&](const protocol::Answer& answer) {
                   play(client, "your answer",
                        [&](Room& room, int seat) { return room.answer(seat, answer); });
                 },
                 [&](const protocol::EndWar&) { endWar(client); },
                 [&](const protocol::Activity& said) { activity(client, said.doing); },
                 [&](const protocol::Watch& watch) {
                   if (!seated()) this->watch(client, watch);
                 },
             },
             *decoded.message);
}

Hall::Place* Hall::savingFor(Client& client, const protocol::ClientMessage& message) {
  std::string code = client.seat ? client.room : std::string();
  if (const auto* join = std::get_if<protocol::Join>(&message); join && !client.seat) {
    code = join->room;
  }
  if (const auto* resume = std::get_if<protocol::Resume>(&message)) code = resume->room;
  if (const auto* watch = std::get_if<protocol::Watch>(&message); watch && client.room.empty()) {
    code = watch->room;
  }
  // A connection that waits already goes on waiting, so that its frames keep their order.
  if (auto waiting = waiting_.find(&client); waiting != waiting_.end()) code = waiting->second;
  auto found = places_.find(code);
  if (found != places_.end() && found->second.saving) return &found->second;
  waiting_.erase(&client);
  return nullptr;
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
  // The place holds the code while the new room is stored, with no seat taken yet.
  Place& place = places_[code];
  place.room.code = code;
  waiting_[&client] = code;
  commit(
      place, std::move(room), &client,
      [this](Place& place, Client* creator) {
        if (!creator) return;
        seat(*creator, place, 1);
        creator->send(protocol::encode(protocol::Seated{place.room.code, 1, place.room.tokens[0]}));
        tellPresence(place, 1);
      },
      [this](Place& place, Client* creator) {
        if (creator) {
          refuse(*creator, ErrorCode::busy, "The server could not save the new room; try again.");
        }
        places_.erase(place.room.code);
      });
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
  waiting_[&client] = join.room;
  commit(
      place, std::move(joined), &client,
      [this](Place& place, Client* joiner) {
        if (!joiner) return;
        seat(*joiner, place, 2);
        joiner->send(protocol::encode(protocol::Seated{place.room.code, 2, place.room.tokens[1]}));
        tellPresence(place, 2);
        tellPresence(place, 1);
        tellOpponentActivity(place, 2);
      },
      [](Place&, Client* joiner) {
        if (joiner) {
          refuse(*joiner, ErrorCode::busy, "The server could not save your seat; try again.");
        }
      });
}

void Hall::resume(Client& client, const protocol::Resume& resume) {
  // A resume with its seat's token is never a guess: only one that fails is shut out.
  auto found = places_.find(resume.room);
  if (found == places_.end()) {
    if (shutOut(client)) return;
    return failedJoin(client, ErrorCode::noRoom, "There is no room " + resume.room + ".");
  }
  Place& place = found->second;
  if (!sameToken(resume.token, place.room.tokens[resume.seat - 1])) {
    if (shutOut(client)) return;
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
  tellOpponentActivity(place, resume.seat);
}

bool Hall::shutOut(Client& client) {
  const auto left = failedJoins_.shutOutFor(client.address, Clock::now());
  if (left == Clock::duration::zero()) return false;
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
  // Refused for good, as a room that is not there: the game says why and stops asking.
  refuse(client, ErrorCode::noRoom,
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

void Hall::watch(Client& client, const protocol::Watch& watch) {
  if (shutOut(client)) return;
  auto found = places_.find(watch.room);
  // A room still being made has no seat taken yet, and no war to watch.
  if (found == places_.end() || !found->second.room.seatTaken(1)) {
    return failedJoin(client, ErrorCode::noRoom, "There is no room " + watch.room + ".");
  }
  Place& place = found->second;
  if (options_.watchersPerRoom && place.watchers.size() >= options_.watchersPerRoom) {
    serverMetrics().limitHit("watchers_per_room");
    return refuse(client, ErrorCode::busy,
                  "Room " + watch.room + " has as many watchers as it may (" +
                      std::to_string(options_.watchersPerRoom) + "); try again later.");
  }
  // A watcher relayed from another instance has no address here; that instance's
  // connection limit counts it.
  size_t* watches = client.address.empty() ? nullptr : &watchesFrom_[client.address];
  if (watches && options_.watchesPerAddress && *watches >= options_.watchesPerAddress) {
    serverMetrics().limitHit("watches_per_address");
    return refuse(client, ErrorCode::busy,
                  "This address watches " + std::to_string(*watches) +
                      " wars already, as many as it may; stop watching one first.");
  }
  if (watches) ++*watches;
  ++watchers_;
  client.room = place.room.code;
  client.seat = 0;
  place.watchers.push_back(&client);
  client.send(protocol::encode(place.room.watching()));
}

void Hall::stopWatching(Client& client) {
  if (auto found = places_.find(client.room); found != places_.end()) {
    std::erase(found->second.watchers, &client);
  }
  client.room.clear();
  --watchers_;
  if (auto watches = watchesFrom_.find(client.address); watches != watchesFrom_.end()) {
    if (--watches->second == 0) watchesFrom_.erase(watches);
  }
}

void Hall::dismissWatchers(Place& place, const std::string& why) {
  const std::vector<Client*> watchers = place.watchers;
  for (Client* watcher : watchers) {
    stopWatching(*watcher);
    refuse(*watcher, ErrorCode::busy, why);
    watcher->close();
  }
}

void Hall::seat(Client& client, Place& place, int seat) {
  client.room = place.room.code;
  client.seat = seat;
  place.clients[seat - 1] = &client;
  place.graceToldOver[seat - 1] = false;
  // A new connection's game says anew what it does.
  place.doing[seat - 1].reset();
  place.doingDue[seat - 1] = false;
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
  RoomStep taken = step(next, client.seat);
  settle(*place, client.seat, std::move(next), std::move(taken), what);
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

void Hall::activity(Client& client, protocol::Doing doing) {
  Place* place = placeOf(client);
  if (!place) return;
  const int seat = client.seat;
  if (place->doing[seat - 1] == doing) return;
  place->doing[seat - 1] = doing;
  if (received_ - place->doingToldAt[seat - 1] >= activitySpacing) {
    return tellActivity(*place, seat);
  }
  place->doingDue[seat - 1] = true;
  doingDue_.insert(place->room.code);
}

void Hall::tellActivity(Place& place, int seat) {
  place.doingDue[seat - 1] = false;
  place.doingToldAt[seat - 1] = Clock::now();
  const std::optional<protocol::Doing> doing = place.doing[seat - 1];
  if (Client* other = place.clients[2 - seat]; other && doing) {
    other->send(protocol::encode(protocol::OpponentActivity{*doing}));
  }
}

void Hall::tellOpponentActivity(Place& place, int seat) {
  const std::optional<protocol::Doing> doing = place.doing[2 - seat];
  if (Client* client = place.clients[seat - 1]; client && doing) {
    client->send(protocol::encode(protocol::OpponentActivity{*doing}));
  }
}

void Hall::settle(Place& place, int seat, Room next, RoomStep step, const std::string& what) {
  const Clock::time_point received = received_;
  if (!step.changed) return deliver(place, step, received);
  commit(
      place, std::move(next), nullptr,
      [this, step = std::move(step), received](Place& place, Client*) {
        deliver(place, step, received);
      },
      [seat, what](Place& place, Client*) {
        if (Client* player = place.clients[seat - 1]) {
          refuse(*player, ErrorCode::busy, "The server could not save " + what + "; try again.");
        }
      });
}

void Hall::deliver(Place& place, const RoomStep& step, Clock::time_point received) {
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
  // Encoded once, however many watch. A watcher that reads nothing is dropped as it is
  // sent to, and leaves the room's list meanwhile.
  const std::vector<Client*> watchers = place.watchers;
  for (const protocol::ServerMessage& message : step.watched) {
    const std::string text = protocol::encode(message);
    for (Client* watcher : watchers) watcher->send(text);
  }
  if (revealed) serverMetrics().revealTook(Clock::now() - received);
}

void Hall::commit(Place& place, Room next, Client* seating, Then then, Then failed) {
  place.saving = true;
  const WallClock::time_point now = WallClock::now();
  const Clock::time_point start = Clock::now();
  auto room = std::make_shared<Room>(std::move(next));
  save(*room, now,
       [this, room, now, start, seating, then = std::move(then),
        failed = std::move(failed)](bool saved) {
         auto found = places_.find(room->code);
         // Given up meanwhile: its waiting connections were told.
         if (found == places_.end() || !found->second.saving) return;
         Place& place = found->second;
         place.saving = false;
         auto waiting = seating ? waiting_.find(seating) : waiting_.end();
         Client* seated =
             waiting != waiting_.end() && waiting->second == room->code ? seating : nullptr;
         if (seated) waiting_.erase(waiting);
         std::deque<std::pair<Client*, std::string>> held = std::move(place.held);
         place.held.clear();
         for (const auto& frame : held) waiting_.erase(frame.first);
         if (saved) {
           serverMetrics().storeWriteTook(Clock::now() - start);
           place.room = std::move(*room);
           place.changed = now;
           then(place, seated);
         } else {
           failed(place, seated);  // which may give up a room never stored
         }
         // In their order; one that starts another save holds those after it again.
         for (const auto& [client, text] : held) receive(*client, text);
       });
}

void Hall::storeAgain(const std::string& code) {
  auto found = places_.find(code);
  if (found == places_.end()) {
    try {
      store_.removeRoom(code);
    } catch (const std::exception& failure) {
      logLine(LogLevel::error, failure.what());
    }
    return;
  }
  if (found->second.saving) return;  // the save under way stores it
  const auto nothing = [](Place&, Client*) {};
  commit(found->second, found->second.room, nullptr, nothing, nothing);
}

void Hall::save(const Room& room, WallClock::time_point changed, Saved done) {
  bool saved = true;
  try {
    store_.saveRoom(room, changed);
  } catch (const std::exception& failure) {
    logLine(LogLevel::error, failure.what());
    saved = false;
  }
  done(saved);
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

// Tells how the opponent of this seat stands. The seconds are rounded up so that 0 appears only
// once the grace is really over: with a grace of 300 s and 299.2 s away, 0.8 s are left and 1 is
// reported; after 301 s the negative rest becomes 0.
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
  if (auto waiting = waiting_.find(&client); waiting != waiting_.end()) {
    if (auto saving = places_.find(waiting->second); saving != places_.end()) {
      auto& held = saving->second.held;
      held.erase(std::remove_if(held.begin(), held.end(),
                                [&](const auto& frame) { return frame.first == &client; }),
                 held.end());
    }
    waiting_.erase(waiting);
  }
  if (client.watching()) return stopWatching(client);
  auto found = client.seat ? places_.find(client.room) : places_.end();
  if (found == places_.end()) return;
  Place& place = found->second;
  const int seat = client.seat;
  client.room.clear();
  client.seat = 0;
  if (place.clients[seat - 1] != &client) return;
  place.clients[seat - 1] = nullptr;
  place.doing[seat - 1].reset();
  place.awaySince[seat - 1] = Clock::now();
  place.graceToldOver[seat - 1] = false;
  away_.insert(place.room.code);
  tellPresence(place, 3 - seat);
}

void Hall::tick() {
  for (auto code = doingDue_.begin(); code != doingDue_.end();) {
    auto found = places_.find(*code);
    bool due = false;
    for (int seat = 1; found != places_.end() && seat <= 2; ++seat) {
      Place& place = found->second;
      if (!place.doingDue[seat - 1]) continue;
      if (Clock::now() - place.doingToldAt[seat - 1] >= activitySpacing) {
        tellActivity(place, seat);
      } else {
        due = true;
      }
    }
    code = due ? std::next(code) : doingDue_.erase(code);
  }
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
    const bool left =
        !place.clients[0] && !place.clients[1] && !place.saving && now - place.changed > lifetime;
    if (!left) {
      ++entry;
      continue;
    }
    try {
      store_.removeRoom(entry->first);
    } catch (const std::exception& failure) {
      logLine(LogLevel::error, failure.what());
    }
    dismissWatchers(entry->second, "Room " + entry->first + " has been given up, long left.");
    away_.erase(entry->first);
    entry = places_.erase(entry);
  }
}
