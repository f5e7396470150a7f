/*
 * Checks the run-time error box under a headless host: its texts, the pixels it gives back, the
 * cursor it leaves and the retry of the failed operation. Each body runs inside runHeadless, whose
 * exit code tells how it ended: 0 when the body or game finished, 3 when the time limit stopped it
 * in a waiting box, 1 when a second error came while the box was open. Some tests call
 * runtimeErrorBox directly; those that make an operation fail in their own body call
 * installErrorBox first, so that the failure opens the box.
 */
#include "shell/error_box.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/file_replace.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/state.h"
#include "pc/text.h"
#include "routines/picture.h"
#include "routines/utilities.h"
#include "tests/support/game_folder.h"
#include "tests/support/golden.h"

namespace {

// Runs that end while the box waits stop at this virtual time.
HeadlessHost::Options shortRun() {
  HeadlessHost::Options options;
  options.limitSeconds = 5;
  return options;
}

// A screen with something under the box: a filled band, a line of text, the cursor
// at row 5, column 30, and colours the box must not change.
void drawBusyScreen(int mode) {
  pc::setScreenMode(mode);
  pc::setColor(14, 1);
  pc::clearScreen();
  pc::fillBox(0, 0, 300, 20, 2);
  pc::drawLine(0, 0, 639, 199, 12);
  pc::locate(2, 3);
  pc::printText("Under the box", true);
  pc::locate(5, 30);
}

// Returns a copy, so a picture taken before the box opens stays as it was while the box draws.
std::vector<uint8_t> visiblePixels() {
  const pc::DisplayState& display = pc::displayState();
  return display.pages[display.visiblePage];
}

// Rows count from 1, as on the screen: row 3 starts after the second newline. The text must have
// that many rows. A last row without a newline is taken to its end, since substr cuts an overlong
// count.
std::string screenLine(const std::string& screen, int row) {
  size_t start = 0;
  for (int r = 1; r < row; ++r) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

TEST(ErrorBox, ShowsTheMessageOfTheNumberAndWaits) {
  struct Case {
    int number;
    const char* message;
  };
  // The texts are matched letter for letter. The last three numbers have no message of their own
  // and share one.
  const Case cases[] = {{69, "Communication-buffer overflow"},
                        {70, "Permission denied"},
                        {4, "Our of DATA"},
                        {1, "Error unknown"},
                        {8, "Error unknown"},
                        {77, "Error unknown"}};
  for (const Case& c : cases) {
    HeadlessHost host(shortRun());
    // Nothing is ever typed: the host stops the run while the box waits.
    EXPECT_EQ(runHeadless(host,
                          [&] {
                            drawBusyScreen(8);
                            runtimeErrorBox(c.number);
                          }),
              3);
    EXPECT_EQ(lastErrorCode, c.number);
    EXPECT_EQ(lastErrorText, c.message);
    const std::string screen = host.screenText();
    // The box prints over what is there; only its own characters are checked.
    const std::string message = c.message;
    // "Error:" keeps the column drawBusyScreen left the cursor in, 30, which is index 29 here, but
    // moves to row 1. The two lines after it start at column 1.
    EXPECT_EQ(screenLine(screen, 1).substr(29, 6), "Error:") << c.number;
    EXPECT_EQ(screenLine(screen, 2).substr(0, message.size()), message);
    EXPECT_EQ(screenLine(screen, 3).substr(0, 28), "Press any key when corrected");
  }
}

// Mode 9 has character cells 14 pixels high where mode 8 has 8, so the box covers other pixels;
// the stored picture checks them as a whole.
TEST(ErrorBox, LooksTheSameInTheTallCellMode) {
  HeadlessHost host(shortRun());
  runHeadless(host, [] {
    drawBusyScreen(9);
    runtimeErrorBox(69);
  });
  expectGoldenScreen("wars_error_box");
}

TEST(ErrorBox, RestoresTheScreenUnderItExactly) {
  for (int mode : {8, 9}) {
    HeadlessHost host;
    // Enter is pressed only once the last line of the box is on the screen, so the box is known to
    // have been drawn before it closes.
    host.setScript("expect Press any key when corrected\nkey enter\n");
    std::vector<uint8_t> before, after;
    int foreground = 0, background = 0;
    EXPECT_EQ(runHeadless(host,
                          [&] {
                            drawBusyScreen(mode);
                            before = visiblePixels();
                            runtimeErrorBox(25);
                            after = visiblePixels();
                            // The cursor is not put back to row 5, column 30: it ends on the line
                            // below the three that the box printed.
                            EXPECT_EQ(pc::cursorRow(), 4);
                            EXPECT_EQ(pc::cursorColumn(), 1);
                            foreground = pc::displayState().foreground;
                            background = pc::displayState().background;
                          }),
              0);
    EXPECT_TRUE(host.scriptFinished());
    EXPECT_EQ(foreground, 14);
    EXPECT_EQ(background, 1);
    const int width = 640, cellHeight = mode == 9 ? 14 : 8;
    // The loop indexes both pictures with one counter, so a difference in size has to stop the
    // test first.
    ASSERT_EQ(before.size(), after.size());
    int keptOutside = 0;
    // One byte is one pixel, row after row: i = 1500 is x = 220, y = 2.
    for (size_t i = 0; i < before.size(); ++i) {
      int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      // Only the top text row right of pixel column 250 may differ. With cells 8 pixels wide,
      // "Error:" covers x = 232 to 279, so the part from 251 on is not restored. Every other pixel
      // must match.
      if (x > 250 && y < cellHeight) {
        keptOutside += before[i] != after[i];
      } else {
        ASSERT_EQ(before[i], after[i]) << "mode " << mode << " at (" << x << ", " << y << ")";
      }
    }
    // "Error:" ran from column 30 to 35, past pixel column 250: its tail stays.
    EXPECT_GT(keptOutside, 0) << mode;
  }
}

TEST(ErrorBox, AKeyAlreadyWaitingClosesItAtOnce) {
  HeadlessHost host;
  host.queueKeys("x");
  std::vector<uint8_t> before, after;
  // Starts negative so that the check for at least 0 fails if the body never gets past the box.
  double openFor = -1;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          drawBusyScreen(8);
                          // "Error:" is printed in the cursor's column; from column 1 it ends at x
                          // = 47, well short of the edge at 250 that the restoring test allows
                          // for.
                          pc::locate(5, 1);
                          before = visiblePixels();
                          double start = pc::timerSeconds();
                          runtimeErrorBox(71);
                          openFor = pc::timerSeconds() - start;
                          after = visiblePixels();
                          EXPECT_EQ(pc::readKey(), "") << "the waiting key was consumed";
                        }),
            0);
  EXPECT_GE(openFor, 0);
  EXPECT_LT(openFor, 0.1);
  EXPECT_EQ(lastErrorText, "Disk not ready");
  // "Error:" at row 1, column 1 lies inside the saved block, so all of it goes again.
  EXPECT_EQ(before, after);
}

// Attempts 1 and 2 fail and each opens a box, closed by "a" and then "b"; attempt 3 returns 42,
// which retriedOperation passes on. One key too few would leave a box waiting, one too many would
// still be there for readKey.
TEST(ErrorBox, RetriesTheFailedOperationUntilItSucceeds) {
  HeadlessHost host;
  host.queueKeys("ab");
  int attempts = 0;
  int result = 0;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          installErrorBox();
                          pc::setScreenMode(8);
                          result = pc::retriedOperation([&] {
                            if (++attempts <= 2) pc::raiseError(pc::errDiskNotReady);
                            return 42;
                          });
                          EXPECT_EQ(pc::readKey(), "") << "each key closed a box";
                        }),
            0);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(result, 42);
  // A success does not clear the last error: the code of the second failure is still there.
  EXPECT_EQ(lastErrorCode, pc::errDiskNotReady);
}

// The operation never succeeds. The "x" closes the first box, attempt 2 fails and opens another,
// and with no key left that one waits until the time limit, so the count stops at 2.
TEST(ErrorBox, FailingAgainAfterAWaitingKeyShowsTheBoxAndWaits) {
  HeadlessHost host(shortRun());
  host.queueKeys("x");
  int attempts = 0;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          installErrorBox();
                          pc::setScreenMode(8);
                          pc::retriedOperation([&] {
                            ++attempts;
                            pc::raiseError(pc::errOutOfPaper);
                          });
                        }),
            3);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(screenLine(host.screenText(), 2), "Out of paper");
  EXPECT_EQ(lastErrorCode, pc::errOutOfPaper);
}

// The box's own printing raises error 5, and that is the one reported, not the missing file that
// opened the box. The program ends there, so the operation is not tried again.
TEST(ErrorBox, AnErrorWhileTheBoxIsOpenEndsTheProgramWithOneLine) {
  HeadlessHost host;
  int attempts = 0;
  testing::internal::CaptureStderr();
  // With row 1 outside the text window the box cannot print its first line.
  int exitCode = runHeadless(host, [&] {
    installErrorBox();
    pc::setScreenMode(8);
    pc::setTextWindow(5, 20);
    pc::retriedOperation([&] {
      ++attempts;
      pc::raiseError(pc::errFileNotFound);
    });
  });
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(report, "Run-time error 5: Illegal function call\n");
}

TEST(ErrorBox, ShowsItselfOnTheVisiblePageWhileAHiddenPageIsActive) {
  // As the countdown leaves it: drawing goes to page 0 while page 1 is shown.
  HeadlessHost host;
  host.setScript("expect Press any key when corrected\nkey enter\n");
  std::vector<uint8_t> hiddenBefore, shownBefore;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          // Both pages are filled from edge to edge in different colours, 9 on the
                          // shown page and 4 on the hidden one, so a box drawn on the wrong page
                          // or restored from it would show up in the comparisons.
                          pc::setScreenMode(7, 1, 1);
                          pc::fillBox(0, 0, 319, 199, 9);
                          pc::setPages(0, 1);
                          pc::fillBox(0, 0, 319, 199, 4);
                          pc::locate(7, 5);
                          // Both pictures are copied before the box opens; the display state
                          // itself changes with the drawing.
                          hiddenBefore = pc::displayState().pages[0];
                          shownBefore = pc::displayState().pages[1];
                          runtimeErrorBox(pc::errFileNotFound);
                          EXPECT_EQ(pc::displayState().activePage, 0);
                          EXPECT_EQ(pc::displayState().visiblePage, 1);
                          EXPECT_EQ(pc::cursorRow(), 7) << "the active page's cursor stays";
                          EXPECT_EQ(pc::cursorColumn(), 5);
                          EXPECT_EQ(pc::displayState().pages[0], hiddenBefore);
                          EXPECT_EQ(pc::displayState().pages[1], shownBefore) << "restored";
                        }),
            0);
  EXPECT_TRUE(host.scriptFinished()) << "the box was seen";
}

TEST(ErrorBox, BeforeAnyScreenModeTheTerminalShowsTheRealErrorAndTheGameGoesOn) {
  // WELCOME.SGF is a folder: opening it fails before the picture sets a mode.
  GameFolder folder;
  // The bytes have to be read before the file is removed, as mend writes them back later.
  const std::vector<uint8_t> welcome = folder.readFile("WELCOME.SGF");
  std::filesystem::remove("WELCOME.SGF");
  std::filesystem::create_directory("WELCOME.SGF");
  // The player puts the file back while the message waits, then presses a key.
  class Mending : public HeadlessHost {
   public:
    std::function<void()> mend;
    void service(double until, bool waitingForInput) override {
      // Acts at the first wait for input while no screen mode is set, which is the message on the
      // terminal. Clearing mend makes this happen once; later waits, with the picture or menu up,
      // get their keys from the script.
      if (waitingForInput && mend && pc::currentScreenMode() == 0) {
        mend();
        mend = nullptr;
        // The key is queued after the file is back, so the retry that follows the closing box
        // finds a readable file.
        queueKeys(" ");
      }
      HeadlessHost::service(until, waitingForInput);
    }
  } host;
  host.mend = [&] {
    // The folder has to go first, since a file cannot be written under a name a folder holds.
    std::filesystem::remove("WELCOME.SGF");
    folder.writeFile("WELCOME.SGF", welcome);
  };
  host.setScript("expect Version\nkey enter\nexpect Enter number of option\nline 6\nline y\n");
  testing::internal::CaptureStderr();
  const int exitCode = runHeadless(host);
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(host.scriptFinished());
  // The text appears exactly once: the retry succeeded and no second box opened.
  EXPECT_EQ(terminal, "Error:\nPath/File access error\nPress any key when corrected\n");
}

// Every service that fails hands its error to the box and is tried again: with one
// key typed, the box opens, closes and opens again for the same error, and waits.
TEST(ErrorBox, EveryFailingServiceOpensTheBoxAndIsRetried) {
  // One failing call and the message its error must show. The host is passed in so that a row can
  // arrange a printer or disk failure before the call.
  struct Case {
    const char* name;
    bool inMode;  // mode 8 first, or no mode at all
    std::function<void(HeadlessHost&)> fail;
    const char* message;
  };
  std::array<uint8_t, 4> record{};
  const std::vector<Case> cases = {
      {"setScreenMode", true, [](HeadlessHost&) { pc::setScreenMode(5); }, "Illegal function call"},
      {"setPages", true, [](HeadlessHost&) { pc::setPages(1, 0); }, "Illegal function call"},
      {"setColor", true, [](HeadlessHost&) { pc::setColor(16); }, "Illegal function call"},
      {"background", true, [](HeadlessHost&) { pc::setColor(15, 16); }, "Illegal function call"},
      {"locate", true, [](HeadlessHost&) { pc::locate(30, 1); }, "Illegal function call"},
      {"setTextWindow", true, [](HeadlessHost&) { pc::setTextWindow(9, 3); },
       "Illegal function call"},
      {"plot", true, [](HeadlessHost&) { pc::plot(1, 1, 16); }, "Illegal function call"},
      {"drawLine", true, [](HeadlessHost&) { pc::drawLine(1, 1, 9, 9, 16); },
       "Illegal function call"},
      {"fillBox", true, [](HeadlessHost&) { pc::fillBox(1, 1, 9, 9, 16); },
       "Illegal function call"},
      {"drawCircle", true, [](HeadlessHost&) { pc::drawCircle(50, 50, -3); },
       "Illegal function call"},
      {"arc", true, [](HeadlessHost&) { pc::drawCircle(50, 50, 3, -1, 7, 1); },
       "Illegal function call"},
      {"floodFill", true, [](HeadlessHost&) { pc::floodFill(1, 1, 16); }, "Illegal function call"},
      {"drawMacro", true, [](HeadlessHost&) { pc::drawMacro("Q"); }, "Illegal function call"},
      {"putBlock", true,
       [](HeadlessHost&) {
         // The block gives its size as 2 by 2 but holds no data.
         pc::putBlock(0, 0, pc::ScreenBlock{2, 2, {}}, pc::PutAction::pset);
       },
       "Illegal function call"},
      {"printUsing", true, [](HeadlessHost&) { pc::printUsing("&", {5}, true); }, "Type mismatch"},
      {"sleepSeconds", true, [](HeadlessHost&) { pc::sleepSeconds(-1); }, "Illegal function call"},
      {"playTone", true, [](HeadlessHost&) { pc::playTone(-1, 1); }, "Illegal function call"},
      {"openFile", true, [](HeadlessHost&) { pc::openFile("", 1, pc::FileKind::record, 4); },
       "Bad file name"},
      {"readRecord", true, [&](HeadlessHost&) { pc::readRecord(7, record); }, "Bad file mode"},
      {"writeRecord", true, [&](HeadlessHost&) { pc::writeRecord(7, 1, record); }, "Bad file mode"},
      {"fileLength", true, [](HeadlessHost&) { pc::fileLength(7); }, "Bad file mode"},
      {"deleteFile", true, [](HeadlessHost&) { pc::deleteFile("NOSUCH.*"); }, "File not found"},
      {"printerLine", true,
       [](HeadlessHost& host) {
         // The failure must still be in force at the retry; otherwise the second attempt would
         // succeed and the run would not end waiting.
         host.failPrinter(pc::errOutOfPaper, 100);
         pc::printerLine("x");
       },
       "Out of paper"},
      {"replaceFile", true,
       [&](HeadlessHost& host) {
         // The failure is set on the name with .new added, which replaceFile opens on its way to
         // replacing X.DAT.
         host.failFileOperation("open", "X.DAT.new", pc::errDiskFull, 100);
         pc::replaceFile("X.DAT", record);
       },
       "Disk full"},
      {"showPicture", true, [](HeadlessHost&) { showPicture("FOLDER.SGF"); },
       "Path/File access error"},
      // Before any mode: the first steps of loading the cities, for example.
      {"clearScreen", false, [](HeadlessHost&) { loadCityDatabase(); }, "Illegal function call"},
      {"printCentered", false, [](HeadlessHost&) { printCentered(12, "x"); },
       "Illegal function call"},
      {"whole window", false, [](HeadlessHost&) { pc::setTextWindow(); }, "Illegal function call"},
  };
  // An empty folder leaves nothing for NOSUCH.* to match, and a folder named like a picture makes
  // opening it fail.
  GameFolder folder{GameFolder::empty};
  std::filesystem::create_directory("FOLDER.SGF");
  for (const Case& c : cases) {
    HeadlessHost host(shortRun());
    host.queueKeys(" ");
    // The text is a global that outlives a run, and many rows expect the same message; without
    // clearing, a row that raised nothing could pass on the previous row's text.
    lastErrorText.clear();
    testing::internal::CaptureStderr();
    const int exitCode = runHeadless(host, [&] {
      installErrorBox();
      createCityTable();
      if (c.inMode) pc::setScreenMode(8);
      c.fail(host);
    });
    // Taken in every row, even where it is not compared, because GoogleTest allows only one
    // capture of stderr at a time.
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 3) << c.name << " ends waiting in the box";
    EXPECT_EQ(lastErrorText, c.message) << c.name;
    const std::string message = c.message;
    if (c.inMode) {
      EXPECT_EQ(screenLine(host.screenText(), 2).substr(0, message.size()), message) << c.name;
    } else {
      const std::string box = "Error:\n" + message + "\nPress any key when corrected\n";
      // With no mode set the box goes to the terminal, where nothing is overwritten, so both
      // openings can be counted. On the screen only the latest one is visible.
      EXPECT_EQ(terminal, box + box) << c.name;
    }
  }
}

}  // namespace
