// The SQLite store: a room comes back whole with the time of its last change, and a
// damaged row is left out, not fatal.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "server/secrets.h"
#include "server/sqlite_store.h"
#include "tests/server/war_plans.h"

namespace {

namespace fs = std::filesystem;
using namespace protocol;
using WallClock = std::chrono::system_clock;

// A time in whole seconds, as the store keeps it.
const WallClock::time_point someTime(std::chrono::seconds(1'790'000'000));

// Gives each test a fresh temporary folder and a path for its database, and removes the folder
// afterwards, so no test sees another's rows.
class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-store-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    // The folder "deeper" is not created here, so opening the store has to make it.
    file = folder / "deeper" / "rooms.db";
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder, file;
};

// A room in war 3 with one reveal behind it, waiting for answers. Index 1 is the second seat, so
// only that player has said yes and the other answer stays empty. Code and tokens are new on each
// call, so two such rooms can share a store.
Room answeringRoom() {
  Room room;
  room.code = newRoomCode();
  room.tokens = {newSeatToken(), newSeatToken()};
  room.war = 3;
  room.phase = Phase::answering;
  const std::array<PlanBody, 2> plans{screenPlan(1, {}, 0), screenPlan(2, {}, 1)};
  room.reveals.push_back({3, 1, plans, expectedDeaths({}, plans[0], plans[1])});
  room.answers[1] = Reply::yes;
  return room;
}

// Compares field by field, so a failure names the field that was lost. A field added to Room has
// to be added here too, or its loss goes unnoticed.
void expectSameRoom(const Room& loaded, const Room& saved) {
  EXPECT_EQ(loaded.code, saved.code);
  EXPECT_EQ(loaded.tokens, saved.tokens);
  EXPECT_EQ(loaded.war, saved.war);
  EXPECT_EQ(loaded.round, saved.round);
  EXPECT_EQ(loaded.phase, saved.phase);
  EXPECT_EQ(loaded.plans, saved.plans);
  EXPECT_EQ(loaded.answers, saved.answers);
  EXPECT_EQ(loaded.reveals, saved.reveals);
  EXPECT_EQ(loaded.decision, saved.decision);
}

TEST_F(StoreFile, RoomsComeBackWholeAndTheLastSaveCounts) {
  Room planning;
  planning.code = newRoomCode();
  planning.tokens[0] = newSeatToken();
  planning.round = 2;
  planning.plans[0] = screenPlan(1, {}, 4);
  Room over = answeringRoom();
  over.phase = Phase::over;
  over.decision = Decision{3, 1, false, 2};
  // Thirty hours on, so the second save of the planning room must replace the stored time as well
  // as the plans.
  const WallClock::time_point later = someTime + std::chrono::hours(30);
  {
    // The inner scope closes this store before the file is opened again, so what loads below can
    // only come from disk.
    SqliteStore store(file);
    store.saveRoom(planning, someTime);
    store.saveRoom(answeringRoom(), someTime);
    store.saveRoom(over, someTime);
    Room changed = planning;
    changed.plans[1] = screenPlan(2, {}, 5);
    store.saveRoom(changed, later);
    planning = changed;
    store.removeRoom(over.code);
  }
  SqliteStore again(file);
  // Three rooms were saved, one of them twice, and one was removed, which leaves two rows. Their
  // order is not relied on: the planning room is found by its code, and the other one must be the
  // answering room.
  std::vector<StoredRoom> rooms = again.loadRooms();
  ASSERT_EQ(rooms.size(), 2u);
  for (const StoredRoom& stored : rooms) {
    if (stored.room.code == planning.code) {
      expectSameRoom(stored.room, planning);
      EXPECT_EQ(stored.changed, later);
    } else {
      EXPECT_EQ(stored.room.phase, Phase::answering);
      EXPECT_EQ(stored.changed, someTime);
    }
  }
}

TEST_F(StoreFile, ADamagedRowIsLeftOutAndTheOthersLoad) {
  const Room kept = answeringRoom();
  Room damaged = answeringRoom();
  {
    SqliteStore store(file);
    store.saveRoom(kept, someTime);
    store.saveRoom(damaged, someTime);
  }
  // The row is damaged through SQLite directly, after the store has closed the file, since the
  // store itself would only write whole rooms.
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  // The JSON text lacks its closing brace, so it cannot be parsed. The WHERE clause keeps the
  // damage to one of the two rows.
  const std::string damage =
      "UPDATE rooms SET reveal1 = '{\"v\":1,\"type\":\"reveal\"' WHERE code = '" + damaged.code +
      "'";
  ASSERT_EQ(sqlite3_exec(database, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(database);
  const std::vector<StoredRoom> rooms = SqliteStore(file).loadRooms();
  ASSERT_EQ(rooms.size(), 1u);
  expectSameRoom(rooms[0].room, kept);
}

TEST_F(StoreFile, AStoreThatCannotBeOpenedSaysWhichFile) {
  // This also makes the parent folders, so the only obstacle left is the folder standing at the
  // file's own path.
  fs::create_directories(file);  // a folder where the file should be
  try {
    SqliteStore store(file);
    FAIL() << "opened a folder as the store";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find(file.string()), std::string::npos) << failure.what();
  }
}

}  // namespace
