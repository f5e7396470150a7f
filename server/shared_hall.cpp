#include "server/shared_hall.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <set>

#include "protocol/codec.h"
#include "server/log.h"
#include "server/redis_keys.h"
#include "server/secrets.h"

namespace {

using Kind = RelayEnvelope::Kind;

// A lease runs out three beats after its last renewal.
constexpr int beatSeconds = 2;
constexpr int leaseSeconds = 3 * beatSeconds;
// Rooms taken over from one instance in one request.
constexpr size_t takeOverBatch = 500;
// Tries of a new room code, each of 40 random bits, before the creation is refused.
constexpr int claimTries = 4;
// Beats that a player whose room's owner does not answer waits for a takeover.
constexpr int strandedBeats = 3 * leaseSeconds / beatSeconds;

const std::string unreachable = "The rooms the servers share cannot be reached now; try again.";

// The room a frame of a connection that holds no seat asks for: a join's, a resume's or
// a watch's; an empty code for a create.
std::optional<std::string> roomSought(std::string_view text) {
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(text);
  if (!decoded.message) return std::nullopt;
  if (const auto* join = std::get_if<protocol::Join>(&*decoded.message)) return join->room;
  if (const auto* resume = std::get_if<protocol::Resume>(&*decoded.message)) return resume->room;
  if (const auto* watch = std::get_if<protocol::Watch>(&*decoded.message)) return watch->room;
  if (std::holds_alternative<protocol::Create>(*decoded.message)) return std::string();
  return std::nullopt;
}

}  // namespace

// A player connected to another instance, seated in a room of this one: what the hall
// sends it goes to that instance.
class SharedHall::RemoteSeat : public Client {
 public:
  RemoteSeat(SharedHall& hall, std::string instance, uint64_t connection)
      : hall_(hall), instance_(std::move(instance)), connection_(connection) {}

  void send(const std::string& text) override {
    // seat and room are this object's own Client fields, which fromOwner copies to the player's
    // real client. The callback captures the hall and a copy of the name, not this object, because
    // forget erases it.
    hall_.publish(instance_, {Kind::send, hall_.instance_, connection_, seat, room, text},
                  [&hall = hall_, instance = instance_](const redisReply* reply) {
                    // No one listens on the player's instance: it has stopped.
                    if (reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 0) {
                      hall.forget(instance);
                    }
                  });
  }
  void close() override {
    hall_.publish(instance_, {Kind::close, hall_.instance_, connection_, 0, "", ""});
  }

 private:
  SharedHall& hall_;
  std::string instance_;
  uint64_t connection_;
};

SharedHall::SharedHall(RedisStore& store, HallOptions options, std::string instance)
    : Hall(store, options),
      store_(store),
      instance_(std::move(instance)),
      // Numbers from the clock, so that a restarted instance never reuses one.
      nextId_(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

SharedHall::~SharedHall() = default;

void SharedHall::attach(RedisLink& commands, RedisLink& subscriber) {
  commands_ = &commands;
  subscriber.subscribe({redis_keys::channelOf(instance_), redis_keys::everyone},
                       [this](std::string_view, std::string_view payload) { hear(payload); });
}

void SharedHall::start(std::function<void(bool)> loaded) {
  // The lease first, so that no other instance takes over the rooms about to be taken up.
  beat();
  store_.takeOver(instance_, 0, [this, loaded = std::move(loaded)](auto rooms) {
    if (rooms) {
      for (StoredRoom& room : *rooms) adopt(std::move(room));
    }
    loaded(rooms.has_value());
  });
  announce();  // whoever relayed with an earlier run of this instance lets go of it
}

void SharedHall::save(const Room& room, WallClock::time_point changed, Saved done) {
  // A Redis held still may yet make a save whose deadline passed: the room as it is here
  // is stored again at the next renewal.
  store_.save(room, changed, [this, code = room.code, done = std::move(done)](bool saved) {
    if (!saved) unsureSaves_.insert(code);
    done(saved);
  });
}

void SharedHall::announce() {
  publish(redis_keys::everyone, {Kind::restarted, instance_, 0, 0, "", ""});
}

void SharedHall::detach() {
  commands_ = nullptr;
}

void SharedHall::receive(Client& client, std::string_view text) {
  if (auto relay = relays_.find(&client); relay != relays_.end()) {
    if (relay->second.owner.empty()) {
      relay->second.held.emplace_back(text);
    } else {
      forward(relay->second, std::string(text));
    }
    return;
  }
  if (!client.room.empty()) return Hall::receive(client, text);
  const std::optional<std::string> room = roomSought(text);
  // A room of this instance's own is served here at once.
  if (!room || holds(*room)) return Hall::receive(client, text);
  if (!commands_) return client.send(errorText(protocol::ErrorCode::busy, unreachable));
  if (room->empty()) return create(client, text);
  lookUp(client, *room, text);
}

void SharedHall::lookUp(Client& client, const std::string& room, std::string_view text) {
  Relay& relay = relays_[&client];
  relay.id = nextId_++;
  relay.room = room;
  relay.held.emplace_back(text);
  relayed_[relay.id] = &client;
  look(relay.id, room);
}

void SharedHall::look(uint64_t id, const std::string& room) {
  commands_->command({"GET", redis_keys::owner(room)},
                     [this, id](const redisReply* reply) { located(id, reply); });
}

void SharedHall::create(Client& client, std::string_view text) {
  if (!mayCreate(client)) return;
  Relay& relay = relays_[&client];
  relay.id = nextId_++;
  relay.held.emplace_back(text);
  relayed_[relay.id] = &client;
  claim(relay.id, 1);
}

void SharedHall::claim(uint64_t id, int tries) {
  const std::string code = newRoomCode();
  store_.claim(code, [this, id, tries, code](std::optional<bool> taken) {
    claimed(id, tries, code, taken);
  });
}

void SharedHall::claimed(uint64_t id, int tries, const std::string& code,
                         std::optional<bool> taken) {
  // A claim with no answer may yet be made in Redis: given back once Redis answers again.
  if (!taken) unsureClaims_.push_back(code);
  auto found = relayed_.find(id);
  if (found == relayed_.end()) {
    // The connection has ended meanwhile: the code goes back.
    if (taken.value_or(false)) store_.removeRoom(code);
    return;
  }
  if (taken && !*taken && tries < claimTries) return claim(id, tries + 1);
  Client& client = *found->second;
  std::vector<std::string> held = std::move(relays_.at(&client).held);
  relayed_.erase(found);
  relays_.erase(&client);
  // No room and no code unless the code is this instance's in Redis.
  if (!taken.value_or(false)) {
    return client.send(
        errorText(protocol::ErrorCode::busy,
                  taken ? "The server could not find a free room code; try again." : unreachable));
  }
  open(client, code);
  for (size_t k = 1; k < held.size(); ++k) receive(client, held[k]);
}

void SharedHall::located(uint64_t id, const redisReply* reply) {
  auto found = relayed_.find(id);
  if (found == relayed_.end()) return;  // the connection has ended meanwhile
  Client& client = *found->second;
  Relay& relay = relays_.at(&client);
  std::vector<std::string> held = std::move(relay.held);
  relay.held.clear();
  const bool elsewhere = reply && reply->type == REDIS_REPLY_STRING &&
                         std::string_view(reply->str, reply->len) != instance_;
  if (elsewhere) {
    relay.owner.assign(reply->str, reply->len);
    for (const std::string& frame : held) forward(relay, frame);
    return;
  }
  relayed_.erase(found);
  relays_.erase(&client);
  stranded_.erase(id);
  if (!reply) return client.send(errorText(protocol::ErrorCode::busy, unreachable));
  // The room is this instance's, or no one's: the hall here answers. Frames that came
  // after it are routed afresh.
  Hall::receive(client, held.front());
  for (size_t k = 1; k < held.size(); ++k) receive(client, held[k]);
}

void SharedHall::forward(const Relay& relay, const std::string& text) {
  publish(relay.owner, {Kind::frame, instance_, relay.id, 0, "", text},
          [this, id = relay.id, text](const redisReply* reply) {
            // No one listens on the owner's channel: it has stopped.
            if (reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 0) {
              unheard(id, text);
            }
          });
}

void SharedHall::unheard(uint64_t id, const std::string& text) {
  auto found = relayed_.find(id);
  if (found == relayed_.end()) return;
  Client& client = *found->second;
  Relay& relay = relays_.at(&client);
  if (!client.room.empty()) return closeRelayed(id);
  // Not seated yet: looked up again each beat, which takes over the rooms of instances
  // whose leases ran out; given up after a while, the player connects again.
  if (relay.tries++ >= strandedBeats) return client.close();
  if (!relay.owner.empty()) relay.held.clear();
  relay.owner.clear();
  relay.held.push_back(text);
  stranded_.insert(id);
}

// Redis answers PUBLISH with the number of subscribers reached, so 0 tells the callbacks that the
// other instance is not listening. While detached, the envelope is dropped and done is not called.
void SharedHall::publish(const std::string& to, const RelayEnvelope& envelope,
                         RedisLink::Done done) {
  if (!commands_) return;
  const std::string channel = to == redis_keys::everyone ? to : redis_keys::channelOf(to);
  commands_->command({"PUBLISH", channel, encodeEnvelope(envelope)}, std::move(done));
}

void SharedHall::leave(Client& client) {
  auto relay = relays_.find(&client);
  if (relay == relays_.end()) return Hall::leave(client);
  if (!relay->second.owner.empty()) {
    publish(relay->second.owner, {Kind::leave, instance_, relay->second.id, 0, "", ""});
  }
  relayed_.erase(relay->second.id);
  stranded_.erase(relay->second.id);
  relays_.erase(relay);
  client.room.clear();
  client.seat = 0;
}

void SharedHall::closeRelayed(uint64_t id) {
  auto found = relayed_.find(id);
  if (found == relayed_.end()) return;
  Client& client = *found->second;
  // A seated player or a watcher is told why, then connects again as when a server goes
  // away.
  if (!client.room.empty()) {
    client.send(errorText(protocol::ErrorCode::busy,
                          "The link to this room's server was lost; connecting again."));
  }
  client.close();
}

void SharedHall::hear(std::string_view payload) {
  const std::optional<RelayEnvelope> envelope = decodeEnvelope(payload);
  if (!envelope) {
    logLine(LogLevel::warning, "a message on the shared channels that is not one of ours");
    return;
  }
  switch (envelope->kind) {
    case Kind::frame:
    case Kind::leave:
      return fromPlayer(*envelope);
    case Kind::send:
    case Kind::close:
      return fromOwner(*envelope);
    case Kind::restarted:
      if (envelope->instance != instance_) forget(envelope->instance);
      return;
  }
}

// The first frame of a connection makes its RemoteSeat, and later ones find it by instance and
// number together, since two instances may use the same number. A leave for a seat that forget has
// already dropped does nothing.
void SharedHall::fromPlayer(const RelayEnvelope& envelope) {
  const SeatKey key{envelope.instance, envelope.connection};
  auto seat = remoteSeats_.find(key);
  if (envelope.kind == Kind::leave) {
    if (seat == remoteSeats_.end()) return;
    Hall::leave(*seat->second);
    remoteSeats_.erase(seat);
    return;
  }
  if (seat == remoteSeats_.end()) {
    seat = remoteSeats_
               .emplace(key,
                        std::make_unique<RemoteSeat>(*this, envelope.instance, envelope.connection))
               .first;
  }
  Hall::receive(*seat->second, envelope.text);
}

void SharedHall::fromOwner(const RelayEnvelope& envelope) {
  auto found = relayed_.find(envelope.connection);
  if (found == relayed_.end()) return;  // the connection has ended meanwhile
  Client& client = *found->second;
  // During a lookup owner is still empty, so a message from a named instance is ignored then too.
  if (relays_.at(&client).owner != envelope.instance) return;
  if (envelope.kind == Kind::close) return client.close();
  client.room = envelope.room;
  client.seat = envelope.seat;
  client.send(envelope.text);
}

void SharedHall::beat() {
  if (!commands_) return;
  store_.renewLease(leaseSeconds, [this](std::optional<RedisStore::Lease> lease) {
    if (!lease) return;
    // Another instance may have taken over this one's rooms while its lease had run out.
    if (lease->lapsed && renewed_) {
      logLine(LogLevel::warning, "instance " + instance_ + ": its lease had run out");
      checkOwnRooms();
    }
    renewed_ = true;
    for (const std::string& code : unsureClaims_) store_.removeRoom(code);
    unsureClaims_.clear();
    const std::set<std::string> unsure = std::move(unsureSaves_);
    unsureSaves_.clear();
    for (const std::string& code : unsure) storeAgain(code);
    for (const std::string& other : lease->expired) takeOver(other);
    // After the takeovers, which go first on the link.
    const std::set<uint64_t> stranded = std::move(stranded_);
    stranded_.clear();
    for (uint64_t id : stranded) {
      if (auto found = relayed_.find(id); found != relayed_.end()) {
        look(id, relays_.at(found->second).room);
      }
    }
  });
  std::set<std::string> others;
  for (const auto& [client, relay] : relays_) {
    if (!relay.owner.empty()) others.insert(relay.owner);
  }
  for (const auto& entry : remoteSeats_) others.insert(entry.first.first);
  for (const std::string& other : others) {
    commands_->command({"EXISTS", redis_keys::alive(other)},
                       [this, other](const redisReply* reply) {
                         if (reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 0) {
                           forget(other);
                         }
                       });
  }
}

// Ends both directions: the instance's players leave the rooms here, and local clients relayed to
// it are closed.
void SharedHall::forget(const std::string& instance) {
  for (auto seat = remoteSeats_.begin(); seat != remoteSeats_.end();) {
    if (seat->first.first != instance) {
      ++seat;
      continue;
    }
    Hall::leave(*seat->second);
    seat = remoteSeats_.erase(seat);
  }
  // Ids are gathered first, because a close that leads to leave would erase from relays_ under the
  // loop.
  std::vector<uint64_t> ended;
  for (const auto& [client, relay] : relays_) {
    if (relay.owner == instance) ended.push_back(relay.id);
  }
  for (uint64_t id : ended) closeRelayed(id);
}

// Clients whose lookup is still waiting are closed as well, since relays are taken here whatever
// their owner.
void SharedHall::forgetAll() {
  while (!remoteSeats_.empty()) {
    Hall::leave(*remoteSeats_.begin()->second);
    remoteSeats_.erase(remoteSeats_.begin());
  }
  std::vector<uint64_t> ended;
  for (const auto& [client, relay] : relays_) ended.push_back(relay.id);
  for (uint64_t id : ended) closeRelayed(id);
}

void SharedHall::takeOver(const std::string& instance) {
  if (!takingOver_.insert(instance).second) return;
  store_.takeOver(instance, takeOverBatch, [this, instance](auto rooms) {
    takingOver_.erase(instance);
    if (!rooms || rooms->empty()) return;
    logLine(LogLevel::warning, "instance " + instance_ + " takes over " +
                                   std::to_string(rooms->size()) + " rooms of instance " +
                                   instance + ", whose lease ran out");
    forget(instance);
    for (StoredRoom& room : *rooms) adopt(std::move(room));
    takeOver(instance);  // the next batch
  });
}

void SharedHall::checkOwnRooms() {
  store_.ownCodes([this](std::optional<std::vector<std::string>> codes) {
    if (!codes) return;
    const std::set<std::string> owned(codes->begin(), codes->end());
    for (const std::string& code : roomCodes()) {
      if (owned.count(code)) continue;
      logLine(LogLevel::warning, "room " + code + " was taken over by another instance");
      giveUp(code, "This room is served by another server now; connecting again.");
    }
  });
}
