#pragma once
// A hall whose rooms are shared with the other instances of the server through Redis. A
// room lives in the instance that created it, its owner. A player who joins or resumes
// it on another instance stays connected there; that instance relays the player's frames
// to the owner and the owner's frames back, on the instances' Redis channels. When an
// instance stops, starts again or loses Redis, what was relayed to or from it ends, and
// its players connect again as after any lost connection.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/hall.h"
#include "server/redis_link.h"
#include "server/relay_envelope.h"

class SharedHall : public Hall {
 public:
  SharedHall(RoomStore& store, HallOptions options, std::string instance);
  ~SharedHall() override;

  // The links to Redis while the io_context runs; detached, the hall relays nothing and
  // holds only its own rooms' players.
  void attach(RedisLink& commands, RedisLink& subscriber);
  void detach();

  void receive(Client& client, std::string_view text) override;
  void leave(Client& client) override;

  // This instance's channel message, or a message to every instance.
  void hear(std::string_view payload);
  // Marks this instance alive and checks the instances it relays with; every 2 seconds.
  void beat();
  // Redis was lost: messages may have been lost with it, so every relay ends.
  void forgetAll();
  // Tells every instance that this one has (re)started: they let go of what they relayed
  // with it.
  void announce();

  const std::string& instance() const { return instance_; }

 private:
  class RemoteSeat;
  // A connection of this instance whose room lives in another.
  struct Relay {
    uint64_t id = 0;
    std::string owner;              // empty while the owner is looked up
    std::vector<std::string> held;  // frames that came while looking
  };
  using SeatKey = std::pair<std::string, uint64_t>;  // the player's instance, connection

  void lookUp(Client& client, const std::string& room, std::string_view text);
  void located(uint64_t id, const redisReply* reply);
  void forward(const Relay& relay, const std::string& text);
  void publish(const std::string& to, const RelayEnvelope& envelope, RedisLink::Done done = {});
  void forget(const std::string& instance);
  void fromPlayer(const RelayEnvelope& envelope);
  void fromOwner(const RelayEnvelope& envelope);
  void closeRelayed(uint64_t id);

  std::string instance_;
  RedisLink* commands_ = nullptr;
  uint64_t nextId_;
  std::unordered_map<Client*, Relay> relays_;
  std::unordered_map<uint64_t, Client*> relayed_;
  std::map<SeatKey, std::unique_ptr<RemoteSeat>> remoteSeats_;
};
