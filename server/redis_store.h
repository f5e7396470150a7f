#pragma once
// Rooms in Redis, for several server instances sharing one: a hash a room, the instance
// that owns it, and a set of each instance's rooms, so that an instance that starts
// again takes up its own rooms. Saving goes out on the asynchronous link and does not
// wait; a failed save is reported on standard error. Loading at start-up and claiming a
// new room's code are short synchronous requests.
#include <string>
#include <vector>

#include "server/redis_link.h"
#include "server/room_store.h"

struct redisContext;
struct redisReply;

class RedisStore : public RoomStore {
 public:
  // Connects at once for loading and claiming; throws std::runtime_error when Redis
  // cannot be reached.
  RedisStore(const std::string& host, unsigned short port, std::string instance);
  ~RedisStore() override;
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

  // The rooms this instance owns.
  std::vector<StoredRoom> loadRooms() override;
  void saveRoom(const Room& room, std::chrono::system_clock::time_point changed) override;
  void removeRoom(const std::string& code) override;
  // Owns the code for this instance unless another holds it.
  bool claimCode(const std::string& code) override;

  // The link that saves go out on while the io_context runs; without one a save fails.
  void attach(RedisLink* link) { link_ = link; }

 private:
  // One command's reply, waited for; throws std::runtime_error when Redis fails.
  redisReply* request(const std::vector<std::string>& words);
  void send(const std::vector<std::string>& words, const std::string& what);

  redisContext* context_ = nullptr;
  RedisLink* link_ = nullptr;
  std::string instance_;
  std::string where_;
  bool failing_ = false;
};
