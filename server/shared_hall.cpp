#include "server/shared_hall.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <set>

#include "protocol/codec.h"
#include "server/log.h"
#include "server/redis_keys.h"

namespace {

using Kind = RelayEnvelope::Kind;

// The room a frame of a connection that holds no seat asks for: a join's or a resume's.
std::optional<std::string> roomSought(std::string_view text) {
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(text);
  if (!decoded.message) return std::nullopt;
  if (const auto* join = std::get_if<protocol::Join>(&*decoded.message)) return join->room;
  if (const auto* resume = std::get_if<protocol::Resume>(&*decoded.message)) return resume->room;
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

SharedHall::SharedHall(RoomStore& store, HallOptions options, std::string instance)
    : Hall(store, options),
      instance_(std::move(instance)),
      // Numbers from the clock, so that a restarted instance never reuses one.
      nextId_(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

SharedHall::~SharedHall() = default;

void SharedHall::attach(RedisLink& commands, RedisLink& subscriber) {
  commands_ = &commands;
  subscriber.subscribe({redis_keys::channelOf(instance_), redis_keys::everyone},
                       [this](std::string_view, std::string_view payload) { hear(payload); });
  announce();  // whoever relayed with an earlier run of this instance lets go of it
  beat();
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
  if (client.seat != 0 || !commands_) return Hall::receive(client, text);
  const std::optional<std::string> room = roomSought(text);
  if (!room) return Hall::receive(client, text);
  lookUp(client, *room, text);
}

void SharedHall::lookUp(Client& client, const std::string& room, std::string_view text) {
  Relay& relay = relays_[&client];
  relay.id = nextId_++;
  relay.held.emplace_back(text);
  relayed_[relay.id] = &client;
  commands_->command({"GET", redis_keys::owner(room)},
                     [this, id = relay.id](const redisReply* reply) { located(id, reply); });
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
  if (!reply) {
    client.send(errorText(protocol::ErrorCode::busy,
                          "The rooms the servers share cannot be reached now; try again."));
    return;
  }
  // The room is this instance's, or no one's: the hall here answers. Frames that came
  // after it are routed afresh.
  Hall::receive(client, held.front());
  for (size_t k = 1; k < held.size(); ++k) receive(client, held[k]);
}

void SharedHall::forward(const Relay& relay, const std::string& text) {
  publish(relay.owner, {Kind::frame, instance_, relay.id, 0, "", text},
          [this, id = relay.id](const redisReply* reply) {
            // No one listens on the owner's channel: it has stopped. The player connects
            // again, as when a server goes away.
            if (reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 0) {
              closeRelayed(id);
            }
          });
}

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
  relays_.erase(relay);
  client.room.clear();
  client.seat = 0;
}

void SharedHall::closeRelayed(uint64_t id) {
  if (auto found = relayed_.find(id); found != relayed_.end()) found->second->close();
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
  if (relays_.at(&client).owner != envelope.instance) return;
  if (envelope.kind == Kind::close) return client.close();
  client.room = envelope.room;
  client.seat = envelope.seat;
  client.send(envelope.text);
}

void SharedHall::beat() {
  if (!commands_) return;
  commands_->command({"SET", redis_keys::alive(instance_), "1", "EX", "6"});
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

void SharedHall::forget(const std::string& instance) {
  for (auto seat = remoteSeats_.begin(); seat != remoteSeats_.end();) {
    if (seat->first.first != instance) {
      ++seat;
      continue;
    }
    Hall::leave(*seat->second);
    seat = remoteSeats_.erase(seat);
  }
  std::vector<uint64_t> ended;
  for (const auto& [client, relay] : relays_) {
    if (relay.owner == instance) ended.push_back(relay.id);
  }
  for (uint64_t id : ended) closeRelayed(id);
}

void SharedHall::forgetAll() {
  while (!remoteSeats_.empty()) {
    Hall::leave(*remoteSeats_.begin()->second);
    remoteSeats_.erase(remoteSeats_.begin());
  }
  std::vector<uint64_t> ended;
  for (const auto& [client, relay] : relays_) ended.push_back(relay.id);
  for (uint64_t id : ended) closeRelayed(id);
}
