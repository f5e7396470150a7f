#pragma once
// Where rooms outlive the server process: every change of a room is saved, and a
// starting server loads them all. The SQLite file is one store; a shared engine for
// several instances is another.
#include <chrono>
#include <string>
#include <vector>

#include "server/room.h"

// A room as loaded, with the time of its last stored change.
struct StoredRoom {
  Room room;
  std::chrono::system_clock::time_point changed;
};

class RoomStore {
 public:
  virtual ~RoomStore() = default;
  // Every stored room; a record that cannot be read is left out with a warning. Throws
  // std::runtime_error when the store cannot be read whole.
  virtual std::vector<StoredRoom> loadRooms() = 0;
  // Stores the room as changed at `changed`; throws std::runtime_error when the room cannot
  // be written.
  virtual void saveRoom(const Room& room, std::chrono::system_clock::time_point changed) = 0;
  virtual void removeRoom(const std::string& code) = 0;
};
