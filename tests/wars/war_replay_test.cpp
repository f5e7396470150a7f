// The wars of tests/wars recorded by the runner's --record and fought again by its
// --replay: the replay's strikes print what the original's did, and bad records are
// refused with their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/wars/replay_runs.h"

namespace {

namespace fs = std::filesystem;

// Fights wars through runRunner inside temporary game folders and judges them by exit code, error
// text and the files left behind. A good record has to come first: the runner plays a script with
// --record, and a second run takes that record with --replay in place of a script. The
// parameterized test compares the strike lines of both runs. The refusal test edits the text of
// one good record, or a city file beside it, and looks for the matching reason. The last test
// covers a script that ends before any war is fought.
fs::path script(const std::string& name) {
  return fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / name;
}

// One script of tests/wars, whether the recording run gets --mouse, and how many strikes its
// output must hold.
struct Recorded {
  const char* script;
  bool mouse;
  int strikes;
};

class RecordedWar : public testing::TestWithParam<Recorded> {};

TEST_P(RecordedWar, IsFoughtAgainLineForLine) {
  const Recorded& war = GetParam();
  GameFolder folder;
  const std::string record = (folder.path() / "war.record").string();
  std::vector<std::string> original = {"--dir",    folder.path().string(),
                                       "--script", script(war.script).string(),
                                       "--out",    "original",
                                       "--seed",   "1",
                                       "--record", record};
  // Only the recording run gets the flag; the replay below is started without it, even for a war
  // played with a mouse.
  if (war.mouse) original.push_back("--mouse");
  const RunnerRun played = runRunner(original);
  ASSERT_EQ(played.exitCode, 0) << played.errors;
  EXPECT_FALSE(fs::exists(record + ".new"));

  const RunnerRun replayed =
      runRunner({"--dir", folder.path().string(), "--replay", record, "--out", "replay"});
  ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
  EXPECT_EQ(replayed.errors, "");
  const std::vector<std::string> strikes = strikeLines(folder.path() / "original");
  // The count is checked against the table as well, since two runs that both printed no strikes
  // would compare equal.
  EXPECT_EQ(strikeCount(strikes), war.strikes);
  EXPECT_EQ(strikeLines(folder.path() / "replay"), strikes);
  // Nothing was asked: every wait of the replay was for a key, answered by the runner.
  for (const std::string& wait : textLines(fileText(folder.path() / "replay" / "waits.log"))) {
    EXPECT_TRUE(wait.ends_with(" key") || wait.ends_with(" none")) << wait;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, RecordedWar,
                         testing::Values(Recorded{"nato.script", false, 2},
                                         Recorded{"wto.script", false, 2},
                                         Recorded{"two_players.script", false, 2},
                                         Recorded{"two_devices.script", true, 1},
                                         Recorded{"ended_early.script", false, 1},
                                         Recorded{"other_replies.script", false, 1}),
                         [](const testing::TestParamInfo<Recorded>& info) {
                           std::string name = info.param.script;
                           // GoogleTest wants unique test names without punctuation, so
                           // "two_players.script" becomes "twoplayers".
                           name = name.substr(0, name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// Changes the first occurrence only. When the text is not there the test is marked failed, but the
// unchanged text is returned so the case table can still be built.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before a runner reads it.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(WarReplay, BadRecordsAreRefusedWithTheirReason) {
  GameFolder folder;
  // The game files get a folder of their own because the cases overwrite WTO.CTY there.
  const fs::path game = folder.path() / "game";
  fs::create_directory(game);
  for (const char* name :
       {"NATO.CTY", "WTO.CTY", "CITY.CTY", "WORLD.SGF", "CITYPIC.SGF", "WELCOME.SGF"})
    fs::copy_file(folder.path() / name, game / name);
  const fs::path record = folder.path() / "nato.record";
  ASSERT_EQ(runRunner({"--dir", game.string(), "--script", script("nato.script").string(), "--out",
                       "original", "--seed", "1", "--record", record.string()})
                .exitCode,
            0);
  const std::string good = fileText(record);
  // The last "totals " in the record counts, and 7 is the length of that word with its space. From
  // "totals 120 80 5" the next lines take "120" and forge "121".
  const std::string lastTotals = good.substr(good.rfind("totals ") + 7);
  const std::string natoDead = lastTotals.substr(0, lastTotals.find(' '));
  const std::string forgedDead = std::to_string(std::stoll(natoDead) + 1);
  const std::string firstTargets = "\"targets\":[[2,";

  struct Case {
    const char* what;
    std::string text;
    std::string otherWto;  // bytes put in the folder's WTO.CTY, unless empty
    int exitCode;
    std::string said;
  };
  // Raising only the totals makes the record contradict its own last strike, which gives exit code
  // 2. Raising the strike's deaths too makes both agree, so the lie shows only against the
  // replay's own count, with code 6.
  const std::vector<Case> cases = {
      {"cut short", good.substr(0, good.size() / 2), "", 2, "is cut off in"},
      {"another version", replaced(good, "war record 1", "war record 9"), "", 2,
       "line 1: this is war record version 1; the record is \"9\"."},
      {"another world", good, "not the shipped cities", 2,
       "was fought in another world: its WTO.CTY is not the one in " + game.string()},
      {"totals not its last strike's", replaced(good, "totals " + natoDead, "totals " + forgedDead),
       "", 2, "the totals are not those of the war's last strike"},
      {"forged totals",
       replaced(replaced(good, "totals " + natoDead, "totals " + forgedDead),
                "\"deaths\":[" + natoDead, "\"deaths\":[" + forgedDead),
       "", 6, "the replay's dead of NATO are " + natoDead + ", the record's " + forgedDead},
      {"a plan against the rules", replaced(good, firstTargets, "\"targets\":[[1,"), "", 1,
       "the record's round 1 plan of NATO breaks the rules: Target 1, "},
  };
  // Read before the loop, while the file is still the shipped one.
  const std::string shippedWto = fileText(game / "WTO.CTY");
  for (const Case& c : cases) {
    const fs::path bad = folder.path() / "bad.record";
    writeText(bad, c.text);
    // Written anew for each case, so the altered cities of one case do not reach the next.
    writeText(game / "WTO.CTY", c.otherWto.empty() ? shippedWto : c.otherWto);
    const RunnerRun run =
        runRunner({"--dir", game.string(), "--replay", bad.string(), "--out", "replay"});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << c.what << ": " << run.errors;
  }
}

TEST(WarReplay, AScriptWithoutAWholeWarWritesNoRecord) {
  GameFolder folder;
  const fs::path quit = folder.path() / "quit.script";
  // Picks option 6 at the menu and answers y, so the run ends normally with exit code 0 and the
  // missing record is explained only in the error text.
  writeText(quit, "expect Version\nkey enter\nexpect Enter number of option\nline 6\nline y\n");
  const fs::path record = folder.path() / "none.record";
  const RunnerRun run = runRunner({"--dir", folder.path().string(), "--script", quit.string(),
                                   "--out", "out", "--record", record.string()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(record));
  EXPECT_NE(run.errors.find("the script fought no whole war"), std::string::npos) << run.errors;
}

}  // namespace
