
/*
 * Plays the scoring screen from a key script on a headless host and compares the bytes it leaves
 * in TOP10.DAT. A test fills the global city table through setCasualties, runs runScoring for a
 * side, and checks the file against records built by hand. The fixture gives each test its own
 * game folder and resets the city table afterwards. The two tests of failing writes do their
 * scoring in a forked child, which reports through its exit code, while the parent checks the
 * final file.
 */
#include "scoring/scoring_screen.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cities/city_table.h"
#include "host/headless/run_headless.h"
#include "pc/file_replace.h"
#include "pc/host.h"
#include "scoring/top_ten.h"
#include "shell/error_box.h"
#include "tests/scoring/top_ten_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/wars/checkpoint_host.h"

namespace {

// Joins the 22-byte records without padding: ten places make a full 220-byte table, while a
// shorter list has to be resized by the caller.
std::vector<uint8_t> records(const std::vector<std::pair<std::string, int16_t>>& places) {
  std::vector<uint8_t> bytes;
  for (const auto& [name, score] : places) {
    std::vector<uint8_t> one = topTenRecord(name, score);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// A world where one city of each player was hit with the given deaths.
void setCasualties(int32_t natoDead, int32_t wtoDead) {
  // The table is global, so it is rebuilt first. The score is 5000 plus the enemy's dead minus
  // one's own, in thousands: (0, 1'500'000) gives side 1 6500 and side 2 3500. Status 1 marks the
  // city as hit; without it its dead would not count.
  createCityTable();
  int32_t dead[] = {natoDead, wtoDead};
  for (int side = 1; side <= 2; ++side) {
    cityCount(side) = 1;
    City& city = cities(side, 1);
    city.population = 10'000'000;
    city.survivors = city.population - dead[side - 1];
    city.status = 1;
  }
}

class Scoring : public testing::Test {
 protected:
  void TearDown() override { createCityTable(); }
  GameFolder folder{GameFolder::empty};
};

// Highest score first. Ben's 6500 is there to be tied, and Jo's 5001 is the score to beat for a
// place.
const std::vector<std::pair<std::string, int16_t>> fullTable = {
    {"Ada", 9000}, {"Ben", 6500}, {"Cy", 6000},  {"Di", 5500},  {"Ed", 5200},
    {"Flo", 5100}, {"Gus", 5050}, {"Hal", 5020}, {"Ida", 5010}, {"Jo", 5001}};

TEST_F(Scoring, AScoredWarEntersAnEmptyTable) {
  struct Case {
    int side;
    int16_t score;
  };
  // NATO lost nothing and the WTO 1,500,000.
  for (const Case& c : {Case{1, 6500}, Case{2, 3500}}) {
    // The case before left its own table here, and this one must start without a file.
    std::filesystem::remove("TOP10.DAT");
    setCasualties(0, 1'500'000);
    CheckpointHost host;
    if (c.side == 1) {
      host.atGolden("What is your name ?", "scoring_name_prompt");
      host.atGolden("The Top 10", "scoring_first_entry");
    }
    host.setScript("line Anna\nkey enter\n");
    EXPECT_EQ(runHeadless(host, [&] { runScoring(c.side); }), 0);
    EXPECT_TRUE(host.scriptFinished());
    EXPECT_EQ(host.unreached(), "");
    std::vector<uint8_t> expected = topTenRecord("Anna", c.score);
    // Ten places of 22 bytes: the nine unused ones are written as zero bytes.
    expected.resize(220, 0);
    EXPECT_EQ(folder.readFile("TOP10.DAT"), expected) << "side " << c.side;
  }
}

TEST_F(Scoring, AnEmptyNameIsAskedForAgain) {
  setCasualties(0, 0);
  CheckpointHost host;
  // Both the empty line and the one of four blanks are refused, so the script needs a third answer
  // before the key that leaves the table.
  host.setScript("line\nline    \nline Bob\nkey enter\n");
  EXPECT_EQ(runHeadless(host, [] { runScoring(1); }), 0);
  EXPECT_TRUE(host.scriptFinished());
  std::vector<uint8_t> expected = topTenRecord("Bob", 5000);
  expected.resize(220, 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), expected);
}

TEST_F(Scoring, AnEqualScoreGoesAboveAndTheTenthIsLost) {
  folder.writeFile("TOP10.DAT", records(fullTable));
  setCasualties(0, 1'500'000);  // 6500, as Ben's
  CheckpointHost host;
  host.setScript("line Zed\nkey enter\n");
  EXPECT_EQ(runHeadless(host, [] { runScoring(1); }), 0);
  auto expected = fullTable;
  // Place 2, directly above Ben with the same 6500; Jo drops off the end.
  expected.insert(expected.begin() + 1, {"Zed", 6500});
  expected.pop_back();
  EXPECT_EQ(folder.readFile("TOP10.DAT"), records(expected));
}

TEST_F(Scoring, AScoreBelowAllTenAsksNoNameAndLeavesTheFile) {
  folder.writeFile("TOP10.DAT", records(fullTable));
  setCasualties(0, 1'000'000);  // 4000 for the WTO
  CheckpointHost host;
  // Had a name been asked for, this key would answer it and the run would not end.
  host.setScript("key enter\n");
  EXPECT_EQ(runHeadless(host, [] { runScoring(2); }), 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), records(fullTable));
}

TEST_F(Scoring, SideZeroShowsOnlyTheTableAsItsRecordsSay) {
  // The first name fills all 20 bytes, leaving no padding before the score. The scores run from
  // the 16-bit maximum down to a negative one.
  std::vector<uint8_t> bytes = records({{"Twenty characters!!!", 32767},
                                        {"Nobody", 12345},
                                        {"Private", 1725},
                                        {"Zero", 0},
                                        {"Negative", -5}});
  bytes.resize(6 * 22, 0);  // place 6 never filled, then the file ends
  folder.writeFile("TOP10.DAT", bytes);
  setCasualties(0, 9'000'000);  // not read for side 0
  CheckpointHost host;
  host.atGolden("The Top 10", "scoring_table_only");
  host.setScript("key enter\n");
  EXPECT_EQ(runHeadless(host, [] { runScoring(0); }), 0);
  EXPECT_EQ(host.unreached(), "");
  // Still 132 bytes: showing the table neither pads the file to ten places nor rewrites it.
  EXPECT_EQ(folder.readFile("TOP10.DAT"), bytes);
}

// The Top 10 cannot be written; at the box the old table must still be whole. `mend`
// removes the cause; after a key the write is tried again and the new table stands.
int scoreWhileWritingFails(const GameFolder& folder, const std::string& message,
                           const std::function<void()>& mend) {
  // The result is an exit code because a failed expectation in the forked child would not reach
  // the parent's test. 0 is success, 2 a wrong message, 3 an old table that was damaged or a box
  // that never opened, and 10 or more a run that failed.
  setCasualties(0, 1'500'000);
  bool oldTableWhole = false;
  CheckpointHost host;
  host.at("Press any key when corrected", [&] {
    oldTableWhole = folder.readFile("TOP10.DAT") == records(fullTable) &&
                    !std::filesystem::exists(pc::replacementName("TOP10.DAT"));
    mend();
  });
  // The first Enter answers the error box and starts the retry; the second leaves the table.
  host.setScript("line Zed\nexpect " + message + "\nkey enter\nkey enter\n");
  int exitCode = runHeadless(host, [] {
    installErrorBox();
    runScoring(1);
  });
  if (exitCode != 0) return 10 + exitCode;
  if (lastErrorText != message) return 2;
  if (!oldTableWhole) return 3;
  return 0;
}

std::vector<uint8_t> tableWithZed() {
  auto expected = fullTable;
  expected.insert(expected.begin() + 1, {"Zed", 6500});
  expected.pop_back();
  return records(expected);
}

TEST_F(Scoring, ADiskFillingUpHalfWayLeavesTheOldTable) {
  folder.writeFile("TOP10.DAT", records(fullTable));
  int result = runInChild([&] {
    // By default this signal kills the process that exceeds its limit. Ignored, it lets the write
    // fail with an error the game can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    // Only the soft limit is lowered, so `mend` can raise it again without privileges.
    small.rlim_cur = 100;  // the new file fills up after four and a half records
    setrlimit(RLIMIT_FSIZE, &small);
    return scoreWhileWritingFails(folder, "Disk full", [&] { setrlimit(RLIMIT_FSIZE, &limit); });
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), tableWithZed());
}

TEST_F(Scoring, AReadOnlyGameDirectoryShowsPermissionDeniedAndLosesNothing) {
  folder.writeFile("TOP10.DAT", records(fullTable));
  // Root may write anywhere, so as root the game runs as the user nobody.
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() == 0) {
    if (!nobody) GTEST_SKIP() << "running as root and there is no user nobody";
    // Only the owner or root may change a file's mode, so the child needs to own both the folder
    // and the table for `mend` to work after it gives up root.
    ASSERT_EQ(chown(".", nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown("TOP10.DAT", nobody->pw_uid, nobody->pw_gid), 0);
  }
  chmod("TOP10.DAT", 0444);
  chmod(".", 0555);
  int result = runInChild([&] {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) return 20;
    return scoreWhileWritingFails(folder, "Permission denied", [] {
      chmod(".", 0755);
      chmod("TOP10.DAT", 0644);
    });
  });
  // Done here as well, in case the child ended before `mend` ran.
  chmod(".", 0755);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(folder.readFile("TOP10.DAT"), tableWithZed());
}

}  // namespace
