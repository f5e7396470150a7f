// The real server on a store it cannot trust: a damaged file, a file another server holds,
// and writes that fail. It never starts with part of its rooms, nor confirms a change that
// was not saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/secrets.h"
#include "server/sqlite_store.h"
#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

namespace fs = std::filesystem;
using namespace protocol;

class StoreFault : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "skarnfeld-fault-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    file = folder / "rooms.db";
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder, file;
};

// A room in its second round's answers, whose row is about a kilobyte.
Room answeringRoom() {
  Room room;
  room.code = newRoomCode();
  room.tokens = {newSeatToken(), newSeatToken()};
  room.phase = Phase::answering;
  const std::array<PlanBody, 2> plans{screenPlan(1, {}, 0), screenPlan(2, {}, 1)};
  room.reveals.push_back({1, 1, plans, expectedDeaths({}, plans[0], plans[1])});
  return room;
}

TEST_F(StoreFault, AStoreWithADamagedPageStopsTheServerAtStart) {
  constexpr int rooms = 2000;
  {
    SqliteStore store(file);
    for (int k = 0; k < rooms; ++k) store.saveRoom(answeringRoom());
  }
  {
    ServerProcess whole({}, file);
    EXPECT_EQ(whole.roomsAtStart(), rooms) << "the store is whole before the damage";
  }
  constexpr std::streamoff page = 4096;
  const std::streamoff pages = static_cast<std::streamoff>(fs::file_size(file)) / page;
  ASSERT_GT(pages, 100) << "the rooms fill many pages";
  {
    std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(pages / 2 * page);
    const std::string noise(page, '\x5a');
    damage.write(noise.data(), page);
  }
  const RefusedStart refused = startRefused(file);
  EXPECT_GT(refused.status, 0) << refused.output;
  EXPECT_EQ(refused.output.find("listening"), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find(file.string()), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("damaged"), std::string::npos) << refused.output;
}

}  // namespace
