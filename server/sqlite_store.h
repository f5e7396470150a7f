#pragma once
// Rooms in an SQLite file, one row a room, in write-ahead-log mode so that a write costs
// little and a crash loses no committed room.
#include <filesystem>
#include <memory>

#include "server/room_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public RoomStore {
 public:
  // Opens or creates the file (and its folder), locks it against any other server and
  // checks that it is whole; throws std::runtime_error.
  explicit SqliteStore(const std::filesystem::path& file);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::vector<StoredRoom> loadRooms() override;
  void saveRoom(const Room& room, std::chrono::system_clock::time_point changed) override;
  void removeRoom(const std::string& code) override;
  // A cheap read of the file, for the health check; throws std::runtime_error when it fails.
  void ping();

 private:
  void execute(const char* sql);
  std::filesystem::path file_;
  int lock_ = -1;  // the file, open for its exclusive flock
  sqlite3* database_ = nullptr;
  sqlite3_stmt* save_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* ping_ = nullptr;
};
