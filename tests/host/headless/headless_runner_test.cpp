
/*
 * Runs whole games through runHeadlessCommand, with a script for the player's keys, and judges
 * them by the exit code and by the files left in the out folder. The fixture builds a fresh game
 * folder, script path and argument list per test; a test writes its script first, since the runner
 * reads it from disk. Expected exit codes are 0 for a finished game, 2 for refused arguments or
 * scripts, 3 for the time limit and 4 for an unmet expect. The last tests start the built
 * executable through the shell and hold the usage text against the document.
 */
#include "host/headless/headless_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/file_text.h"
#include "tests/support/option_lists.h"

namespace {

namespace fs = std::filesystem;

// A game folder with the data files and a script, in a fresh temporary directory.
struct RunnerFixture : ::testing::Test {
  // One folder per process and test, since ctest runs tests side by side.
  fs::path root =
      fs::temp_directory_path() / ("skarnfeld_runner-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path game = root / "game";
  // SetUp does not create this folder; the tests count on the runner to make it.
  fs::path out = root / "out";
  fs::path script = root / "script.txt";

  void SetUp() override {
    // Process numbers come round again, so a folder left by an interrupted run could have this
    // very name.
    fs::remove_all(root);
    fs::create_directories(game);
    fs::path data = fs::path(SKARNFELD_SOURCE_DIR) / "data";
    // The target exists already, so the contents of data land directly in the game folder and not
    // in a data folder below it.
    if (fs::exists(data)) fs::copy(data, game, fs::copy_options::recursive);
  }

  void TearDown() override { fs::remove_all(root); }

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // runner opens it. Writing again replaces the earlier script.
  void writeScript(const std::string& text) { std::ofstream(script) << text; }

  // The extra options follow a complete valid set, so a refusal in the bad cases comes from the
  // extra ones alone.
  std::vector<std::string> arguments(std::vector<std::string> extra = {}) {
    std::vector<std::string> result = {"--dir",         game.string(), "--script",
                                       script.string(), "--out",       out.string()};
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
  }
};

const char quitScript[] =
    "# quit from the main menu\n"
    "key enter\n"  // past the welcome picture, which waits for a key
    "expect Enter number of option\n"
    "shot menu\n"
    "line 6\n"
    "expect Do you really\n"
    "line y\n";

TEST_F(RunnerFixture, QuitsFromTheMenu) {
  writeScript(quitScript);
  fs::path before = fs::current_path();
  EXPECT_EQ(runHeadlessCommand(arguments({"--seed", "5"})), 0);
  EXPECT_EQ(fs::current_path(), before) << "the current directory is restored";
  const std::string menu = fileText(out / "menu.txt");
  EXPECT_NE(menu.find("6. Quit"), std::string::npos) << menu;
  EXPECT_TRUE(fs::exists(out / "menu.png"));
  EXPECT_TRUE(fs::exists(out / "sound.log"));
  EXPECT_TRUE(fs::exists(out / "printer.txt"));
}

// In the first case the answer n keeps the game going after the script has run out, so it ends at
// the limit with 3. In the second the awaited text departs from the real question after "Do you
// really", so the expect is never met and the code is 4.
TEST_F(RunnerFixture, StopsAtTheLimitOrAnUnmetExpect) {
  struct Case {
    const char* script;
    int exitCode;
  } cases[] = {
      {"key enter\nexpect Enter number of option\nline 6\nexpect Do you really\nline n\n", 3},
      {"key enter\nexpect Enter number of option\nline 6\nexpect Do you really want to stay\nline "
       "y\n",
       4},
  };
  for (const Case& c : cases) {
    writeScript(c.script);
    EXPECT_EQ(runHeadlessCommand(arguments({"--limit", "120"})), c.exitCode) << c.script;
  }
}

TEST_F(RunnerFixture, RefusesBadArguments) {
  writeScript(quitScript);
  // The second row lacks --out. The fault options want K:ERROR with K counted from 1, so 0:71 and
  // a bare 5 are refused. K7QM-2XPA is a well-formed code, so the rows that pair it with --host or
  // with a second code are refused for the combination, while K7QM is too short by itself.
  std::vector<std::vector<std::string>> bad = {
      {},
      {"--dir", game.string(), "--script", script.string()},
      arguments({"--limit"}),
      arguments({"--limit", "0"}),
      arguments({"--limit", "soon"}),
      arguments({"--seed", "12x"}),
      arguments({"--colour"}),
      arguments({"--fail-file"}),
      arguments({"--fail-file", "0:71"}),
      arguments({"--fail-file", "5"}),
      arguments({"--fail-printer", "3:300"}),
      arguments({"--fail-printer", "x:27"}),
      arguments({"--host", "--join", "K7QM-2XPA"}),
      arguments({"--join", "K7QM"}),
      arguments({"--join"}),
      arguments({"--watch", "K7QM-2XPA", "--host"}),
      arguments({"--watch", "K7QM-2XPA", "--join", "K7QM-2XPA"}),
      arguments({"--watch", "K7QM"}),
      arguments({"--host", "--server", "ftp://127.0.0.1:8765/ws"}),
      arguments({"--host", "--ca", "authority.pem"}),
      arguments({"--join", "https://127.0.0.1:8765/?server=127.0.0.1"}),
      arguments({"--server", "ws://127.0.0.1:8765/ws/other"}),
      {"--dir", (root / "missing").string(), "--script", script.string(), "--out", out.string()},
      {"--dir", game.string(), "--script", (root / "missing.txt").string(), "--out", out.string()},
  };
  for (const std::vector<std::string>& arguments : bad) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    EXPECT_EQ(runHeadlessCommand(arguments), 2) << shown;
  }
  writeScript("expect Enter number of option\npress 6\n");
  EXPECT_EQ(runHeadlessCommand(arguments()), 2) << "a script with an unknown item";
}

TEST_F(RunnerFixture, FailsTheKthFileOperationOrPrintedLineOnce) {
  // Both "on" items stand before the first key because the earliest fault strikes while the
  // welcome picture is opened, and an "on" counts only once the script has reached it. The shot
  // gives no input, so the second item still gets to answer the box with enter.
  writeScript(
      "on Press any key when corrected: shot box\n"
      "on Press any key when corrected: key enter\n"
      "key enter\n"
      "expect Enter number of option\n"
      "line 4\n"
      "expect Enter number of option\n"
      "line 6\n"
      "expect Do you really\n"
      "line y\n");
  // The run without a fault gives the printout the others must match; the fixed seed keeps the
  // games alike.
  ASSERT_EQ(runHeadlessCommand(arguments({"--seed", "1"})), 0);
  ASSERT_FALSE(fs::exists(out / "box.txt")) << "no error without a fault";
  const std::string printed = fileText(out / "printer.txt");
  // Without this, two empty printouts would compare equal and prove nothing.
  ASSERT_GT(printed.size(), 1000u);
  struct Case {
    const char* option;
    const char* fault;
    const char* message;
  } cases[] = {
      {"--fail-file", "1:71", "Disk not ready"},       // opening the welcome picture
      {"--fail-file", "9000:72", "Disk media error"},  // one of its bytes
      {"--fail-printer", "1:27", "Out of paper"},
      {"--fail-printer", "40:25", "Device fault"},
  };
  for (const Case& c : cases) {
    // A box.txt left by the case before would satisfy the check on the message.
    fs::remove_all(out);
    EXPECT_EQ(runHeadlessCommand(arguments({"--seed", "1", c.option, c.fault})), 0) << c.fault;
    EXPECT_NE(fileText(out / "box.txt").find(c.message), std::string::npos) << c.fault;
    EXPECT_EQ(fileText(out / "printer.txt"), printed) << c.fault << ": no line lost or doubled";
  }
}

TEST_F(RunnerFixture, TheExecutablePassesOnTheExitCode) {
  fs::path runner = fs::path(SKARNFELD_BINARY_DIR) / "skarnfeld-headless";
  ASSERT_TRUE(fs::exists(runner)) << "build the skarnfeld-headless target first";
  writeScript(quitScript);
  std::string command = runner.string();
  // Single quotes keep the shell from splitting a path at a blank.
  for (const std::string& argument : arguments()) command += " '" + argument + "'";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only after
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  status = std::system((runner.string() + " --mouse 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

// The usage and docs/headless.md list the same options, and the runner takes each of
// them: none is refused as unknown.
TEST(RunnerOptions, UsageAndDocumentListTheSameOptionsAndTheRunnerTakesEach) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(runHeadlessCommand({}), 2);
  const std::string refusal = testing::internal::GetCapturedStderr();
  // Without "usage:" find gives npos, and substr(npos) would throw. The min turns that into an
  // empty string, which the ASSERT below reports.
  const std::string usage = refusal.substr(std::min(refusal.find("usage:"), refusal.size()));
  // "--dir DIR", "[--limit SECONDS]", "[--host | --join CODE]"
  const std::vector<std::string> listed =
      optionsMatching(usage, R"((--[a-z-]+)(?: ([A-Z][A-Z:]*))?)");
  ASSERT_FALSE(listed.empty()) << usage;

  const std::string runner = sectionOf(
      fileText(fs::path(SKARNFELD_SOURCE_DIR) / "docs" / "headless.md"), "## The runner", "## ");
  // "| `--fail-file K:ERROR` | ..."
  EXPECT_EQ(optionsMatching(runner, R"(\n\| `(--[a-z-]+)(?: ([^`]+))?` \|)"), listed);

  for (const std::string& option : listed) {
    // "--limit SECONDS" becomes "--limit"; for an option without a value find gives npos and
    // substr keeps the whole name.
    const std::string name = option.substr(0, option.find(' '));
    testing::internal::CaptureStderr();
    // An option by itself is refused either way, as the required ones are absent, so only the
    // message tells an unknown option from an incomplete command.
    EXPECT_EQ(runHeadlessCommand({name}), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("unknown argument"), std::string::npos)
        << name;
  }
}

}  // namespace
