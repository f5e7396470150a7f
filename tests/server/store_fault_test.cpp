// The real server on a store it cannot trust: a damaged file, a file another server holds,
// and writes that fail. It never starts with part of its rooms, nor confirms a change that
// was not saved.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    for (int k = 0; k < rooms; ++k)
      store.saveRoom(answeringRoom(), std::chrono::system_clock::now());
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

TEST_F(StoreFault, ASecondServerOnTheSameStoreRefusesToStartAndNamesTheFile) {
  auto first = std::make_unique<ServerProcess>(std::vector<std::string>{}, file);
  TestClient player(first->port());
  player.send(Create{});
  player.expect<Seated>();
  player.expect<Presence>();

  const RefusedStart second = startRefused(file);
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("the room store " + file.string() + " is in use"), std::string::npos)
      << second.output;
  EXPECT_EQ(second.output.find("listening"), std::string::npos) << second.output;
  player.send(Create{});
  EXPECT_EQ(player.expectError(), ErrorCode::outOfTurn) << "the first one serves on";

  first->kill();  // the lock goes with the process, however it ends
  ServerProcess next({}, file);
  EXPECT_EQ(next.roomsAtStart(), 1);
}

// A store on a file system of 512 KiB of its own (tmpfs, in a mount namespace of this test
// process, which the server inherits), filled up on demand with a file beside the store.
class FullDisk : public StoreFault {
 protected:
  void SetUp() override {
    StoreFault::SetUp();
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512k") != 0) {
      GTEST_SKIP() << "a small file system needs root: " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount2(folder.c_str(), MNT_DETACH);
    StoreFault::TearDown();
  }
  // Writes the filler until the file system has no room left.
  void fill() {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  void empty() { fs::remove(folder / "filler"); }
  bool mounted = false;
};

// Nothing a player is told of a change that the full disk kept from the store: each gets
// busy and its room stays as it was stored, which a restart shows, and the same messages
// are taken once the disk has room again.
TEST_F(FullDisk, AChangeThatCannotBeSavedIsRefusedAndTheRoomStaysAsStored) {
  ServerProcess server({}, file);
  SeatedPair pair(server.port());
  TestClient waiting(server.port()), late(server.port()), creator(server.port());
  waiting.send(Create{});
  const std::string open = waiting.expect<Seated>().room;
  waiting.expect<Presence>();
  const PlanBody plan = screenPlan(1, {}, 0);

  fill();
  pair.nato->send(Plan{1, 1, plan});
  const Error planRefused = pair.nato->expect<Error>();
  EXPECT_EQ(planRefused.code, ErrorCode::busy);
  EXPECT_EQ(planRefused.message, "The server could not save your plan; try again.");
  late.send(Join{open});
  EXPECT_EQ(late.expectError(), ErrorCode::busy) << "no seat that was not saved";
  creator.send(Create{});
  EXPECT_EQ(creator.expectError(), ErrorCode::busy) << "no room that was not saved";
  EXPECT_FALSE(pair.wto->receiveText(std::chrono::milliseconds(200)))
      << "the other seat hears of no plan";
  EXPECT_FALSE(waiting.receiveText(std::chrono::milliseconds(0))) << "nor of a guest";

  empty();
  pair.nato->send(Plan{1, 1, plan});
  EXPECT_EQ(pair.nato->expect<PlanAccepted>(), (PlanAccepted{1, 1}))
      << "the refused plan was not kept in the room";
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));
  late.send(Join{open});
  EXPECT_EQ(late.expect<Seated>().seat, 2);
  creator.send(Create{});
  EXPECT_EQ(creator.expect<Seated>().seat, 1);

  fill();
  pair.wto->send(Plan{1, 1, screenPlan(2, {}, 1)});
  EXPECT_EQ(pair.wto->expectError(), ErrorCode::busy);
  EXPECT_FALSE(pair.nato->receiveText(std::chrono::milliseconds(200))) << "no reveal";
  empty();
  server.restart();
  EXPECT_EQ(server.roomsAtStart(), 3);
  TestClient back(server.port());
  back.send(Resume{pair.room, 2, pair.tokens[1]});
  const Resumed resumed = back.expect<Resumed>();
  EXPECT_EQ(resumed.phase, Phase::planning) << "the unsaved plan revealed nothing";
  EXPECT_FALSE(resumed.minePlan);
  EXPECT_TRUE(resumed.opponentSent) << "the saved plan is there";
}

}  // namespace
