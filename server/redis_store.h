#pragma once
// Rooms in Redis, for several server instances sharing one: a hash a room, the instance
// that owns it, and a set of each instance's rooms, so that an instance that starts
// again, or one that takes over from an instance gone for good, takes them up. Every
// request goes out on the asynchronous link and is answered within its deadline; a save
// or a removal is made only by the room's owner, so that an instance whose rooms were
// taken over cannot overwrite them. A failed save is reported on standard error, and to
// the caller that waits for it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/redis_link.h"
#include "server/room_store.h"

class RedisStore : public RoomStore {
 public:
  explicit RedisStore(std::string instance);

  // Nothing: an instance's rooms come through takeOver, on the link.
  std::vector<StoredRoom> loadRooms() override { return {}; }
  // Sent without waiting for the reply; save waits for it.
  void saveRoom(const Room& room, std::chrono::system_clock::time_point changed) override;
  void removeRoom(const std::string& code) override;

  // The link that every request goes out on while the io_context runs; without one a
  // request fails.
  void attach(RedisLink* link) { link_ = link; }

  // Whether Redis stored the room: false when it did not answer in time, failed, or another
  // instance owns the room now.
  void save(const Room& room, std::chrono::system_clock::time_point changed,
            std::function<void(bool)> done);
  // Each callback gets nothing when Redis did not answer in time.
  // Owns the code for this instance unless another holds it: whether it does now.
  void claim(const std::string& code, std::function<void(std::optional<bool>)> done);
  // Makes this instance the owner of rooms of `from` and gives them: from this instance
  // itself every room it owns; from another only once its lease has run out, and then
  // up to `batch` rooms a call, none when they are all taken.
  void takeOver(const std::string& from, size_t batch,
                std::function<void(std::optional<std::vector<StoredRoom>>)> done);
  struct Lease {
    bool lapsed = false;               // it had run out before this renewal
    std::vector<std::string> expired;  // the other instances whose leases have run out
  };
  // Renews this instance's lease for `seconds`.
  void renewLease(int seconds, std::function<void(std::optional<Lease>)> done);
  // The codes of the rooms this instance owns.
  void ownCodes(std::function<void(std::optional<std::vector<std::string>>)> done);

 private:
  void send(const std::vector<std::string>& words, const std::string& what,
            std::function<void(bool)> done = {});
  void request(const std::vector<std::string>& words, RedisLink::Done done);

  RedisLink* link_ = nullptr;
  std::string instance_;
  bool failing_ = false;
};
