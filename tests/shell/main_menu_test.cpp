/*
 * Plays scripted keys into the main menu on the headless host, then checks the exit code, whether
 * the whole script was played, and the text left on the screen. The scripts pair "expect" steps
 * with typed lines, so a second "expect Enter number" stands for the menu coming back. The scripts
 * that need no golden go through play, which gives each one its own folder and host, so no state
 * passes from one reply to the next.
 */
#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "tests/support/game_folder.h"
#include "tests/support/golden.h"

namespace {

struct MenuRun {
  int exitCode;
  bool scriptFinished;
  std::string screen;
};

// The host is gone once this returns, so its screen is handed back as text. The folder is declared
// first and so outlives the host.
MenuRun play(const std::string& script) {
  GameFolder folder;
  HeadlessHost host;
  host.setScript(script);
  int exitCode = runHeadless(host);
  return {exitCode, host.scriptFinished(), host.screenText()};
}

TEST(MainMenu, DrawsTheFramedMenuAndQuitsAfterYes) {
  GameFolder folder;
  HeadlessHost host;
  host.setScript(
      "key enter\n"  // past the welcome picture
      "expect Enter number of option\n"
      "line 6\n"
      "expect Do you really want to quit (Y/N) ? \n"
      "line y\n");
  EXPECT_EQ(runHeadless(host), 0);
  EXPECT_TRUE(host.scriptFinished());
  expectGoldenScreen("shell_menu_quit");
}

// Only the first character after leading spaces counts, in either case: " yes" and "Yes please"
// both quit.
TEST(MainMenu, QuitRepliesThatEndTheProgram) {
  for (const char* reply : {"y", "Y", " yes", "Yes please"}) {
    MenuRun run =
        play(std::string("key enter\nexpect Enter number\nline 6\nexpect Do you really\nline ") +
             reply + "\n");
    EXPECT_EQ(run.exitCode, 0) << reply;
    EXPECT_TRUE(run.scriptFinished) << reply;
  }
}

TEST(MainMenu, OtherQuitRepliesAndUnknownChoicesRedrawTheMenu) {
  // Each reply must bring back a freshly drawn menu that still takes the final quit.
  for (const char* reply : {"n", "", "x", " no"}) {
    MenuRun run =
        play(std::string("key enter\nexpect Enter number\nline 6\nexpect Do you really\nline ") +
             reply + "\nexpect Enter number\nline 6\nexpect Do you really\nline y\n");
    EXPECT_EQ(run.exitCode, 0) << '"' << reply << '"';
    EXPECT_TRUE(run.scriptFinished) << '"' << reply << '"';
    // This searches the last screen only: a plain wrong reply leaves no "Redo" there, unlike the
    // comma below.
    EXPECT_EQ(run.screen.find("Redo"), std::string::npos);
  }
  for (const char* choice : {"", "0", "7", "a"}) {
    MenuRun run = play(std::string("key enter\nexpect Enter number\nline ") + choice +
                       "\nexpect Enter number\nline 6\nexpect Do you really\nline y\n");
    EXPECT_EQ(run.exitCode, 0) << '"' << choice << '"';
    EXPECT_TRUE(run.scriptFinished) << '"' << choice << '"';
    EXPECT_NE(run.screen.find("Enter number of option 6"), std::string::npos)
        << "the menu was drawn again before the 6 was typed";
  }
}

TEST(MainMenu, AReplyWithACommaIsTypedAgain) {
  MenuRun run = play(
      "key enter\nexpect Enter number\nline 1,2\nexpect Redo from start\nline 6\n"
      "expect Do you really\nline y\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.scriptFinished);
}

TEST(MainMenu, KeysTypedAheadAreDiscardedWhenTheMenuIsDrawn) {
  // The 6 that ends the welcome picture's wait stays in the buffer and is flushed.
  MenuRun run = play("type 6\nexpect Enter number\nline 6\nexpect Do you really\nline y\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.scriptFinished);
  EXPECT_NE(run.screen.find("Enter number of option 6"), std::string::npos);
  // A 6 left in the buffer would join the scripted one and show as 66.
  EXPECT_EQ(run.screen.find("Enter number of option 66"), std::string::npos);
}

}  // namespace
