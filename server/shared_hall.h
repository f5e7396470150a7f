#pragma once
// A hall whose rooms are shared with the other instances of the server through Redis. A
// room lives in the instance that created it, its owner. A player who joins or resumes
// it on another instance stays connected there; that instance relays the player's frames
// to the owner and the owner's frames back, on the instances' Redis channels. When an
// instance stops, starts again or loses Redis, what was relayed to or from it ends, and
// its players connect again as after any lost connection. Each instance holds a lease in
// Redis, renewed every beat; the rooms of an instance whose lease runs out are taken over
// by a live one, where their players are served when they come back.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/hall.h"
#include "server/redis_link.h"
#include "server/redis_store.h"
#include "server/relay_envelope.h"

class SharedHall : public Hall {
 public:
  SharedHall(RedisStore& store, HallOptions options, std::string instance);
  ~SharedHall() override;

  // The links to Redis while the io_context runs; detached, the hall relays nothing and
  // holds only its own rooms' players.
  void attach(RedisLink& commands, RedisLink& subscriber);
  void detach();
  // Once the links are up: takes the lease and the rooms this instance owns, then tells
  // whether Redis answered.
  void start(std::function<void(bool)> loaded);

  void receive(Client& client, std::string_view text) override;
  void leave(Client& client) override;

  // This instance's channel message, or a message to every instance.
  void hear(std::string_view payload);
  // Renews this instance's lease, takes over the rooms of instances whose leases ran out,
  // and checks the instances it relays with; every 2 seconds.
  void beat();
  // Redis was lost: messages may have been lost with it, so every relay ends.
  void forgetAll();
  // Tells every instance that this one has (re)started: they let go of what they relayed
  // with it.
  void announce();

  const std::string& instance() const { return instance_; }

 protected:
  // Answered once Redis has replied to the save, or its deadline has passed.
  void save(const Room& room, WallClock::time_point changed, Saved done) override;

 private:
  class RemoteSeat;
  // A connection of this instance whose room lives in another.
  struct Relay {
    uint64_t id = 0;
    std::string room;               // the room sought
    std::string owner;              // empty while the owner is looked up
    std::vector<std::string> held;  // frames that came while looking
    int tries = 0;                  // lookups of an owner that no one answered for
  };
  using SeatKey = std::pair<std::string, uint64_t>;  // the player's instance, connection

  void lookUp(Client& client, const std::string& room, std::string_view text);
  void look(uint64_t id, const std::string& room);
  void located(uint64_t id, const redisReply* reply);
  void create(Client& client, std::string_view text);
  void claim(uint64_t id, int tries);
  void claimed(uint64_t id, int tries, const std::string& code, std::optional<bool> claimed);
  // What came of the relay's frame: with no one listening on its owner's channel, a player
  // not yet seated waits for the room's takeover, a seated one is told and closed.
  void unheard(uint64_t id, const std::string& text);
  void takeOver(const std::string& instance);
  void checkOwnRooms();
  void forward(const Relay& relay, const std::string& text);
  void publish(const std::string& to, const RelayEnvelope& envelope, RedisLink::Done done = {});
  void forget(const std::string& instance);
  void fromPlayer(const RelayEnvelope& envelope);
  void fromOwner(const RelayEnvelope& envelope);
  void closeRelayed(uint64_t id);

  RedisStore& store_;
  std::string instance_;
  RedisLink* commands_ = nullptr;
  bool renewed_ = false;
  std::set<std::string> takingOver_;
  std::vector<std::string> unsureClaims_;  // codes whose claims had no answer
  std::set<std::string> unsureSaves_;      // rooms whose saves failed or had no answer
  std::set<uint64_t> stranded_;            // relays whose owner did not answer, looked up each beat
  uint64_t nextId_;
  std::unordered_map<Client*, Relay> relays_;
  std::unordered_map<uint64_t, Client*> relayed_;
  std::map<SeatKey, std::unique_ptr<RemoteSeat>> remoteSeats_;
};
