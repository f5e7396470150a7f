#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "display/error_handling.h"
#include "display/file_replace.h"
#include "display/pc_state.h"
#include "display/picture.h"
#include "display/services.h"
#include "host/headless/headless_host.h"
#include "shell/recovery.h"
#include "shell/utilities.h"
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
  setScreenMode(mode);
  setColor(14, 1);
  clearScreen();
  fillBox(0, 0, 300, 20, 2);
  drawLine(0, 0, 639, 199, 12);
  locate(2, 3);
  printText("Under the box", true);
  locate(5, 30);
}

std::vector<uint8_t> visiblePixels() {
  const DisplayState& display = displayState();
  return display.pages[display.visiblePage];
}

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
    EXPECT_EQ(screenLine(screen, 1).substr(29, 6), "Error:") << c.number;
    EXPECT_EQ(screenLine(screen, 2).substr(0, message.size()), message);
    EXPECT_EQ(screenLine(screen, 3).substr(0, 28), "Press any key when corrected");
  }
}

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
    host.setScript("expect Press any key when corrected\nkey enter\n");
    std::vector<uint8_t> before, after;
    int foreground = 0, background = 0;
    EXPECT_EQ(runHeadless(host,
                          [&] {
                            drawBusyScreen(mode);
                            before = visiblePixels();
                            runtimeErrorBox(25);
                            after = visiblePixels();
                            EXPECT_EQ(cursorRow(), 4);
                            EXPECT_EQ(cursorColumn(), 1);
                            foreground = displayState().foreground;
                            background = displayState().background;
                          }),
              0);
    EXPECT_TRUE(host.scriptFinished());
    EXPECT_EQ(foreground, 14);
    EXPECT_EQ(background, 1);
    const int width = 640, cellHeight = mode == 9 ? 14 : 8;
    ASSERT_EQ(before.size(), after.size());
    int keptOutside = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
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
  double openFor = -1;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          drawBusyScreen(8);
                          locate(5, 1);
                          before = visiblePixels();
                          double start = timerSeconds();
                          runtimeErrorBox(71);
                          openFor = timerSeconds() - start;
                          after = visiblePixels();
                          EXPECT_EQ(readKey(), "") << "the waiting key was consumed";
                        }),
            0);
  EXPECT_GE(openFor, 0);
  EXPECT_LT(openFor, 0.1);
  EXPECT_EQ(lastErrorText, "Disk not ready");
  // "Error:" at row 1, column 1 lies inside the saved block, so all of it goes again.
  EXPECT_EQ(before, after);
}

TEST(ErrorBox, RetriesTheFailedOperationUntilItSucceeds) {
  HeadlessHost host;
  host.queueKeys("ab");
  int attempts = 0;
  int result = 0;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          installErrorBox();
                          setScreenMode(8);
                          result = retriedOperation([&] {
                            if (++attempts <= 2) raiseError(errDiskNotReady);
                            return 42;
                          });
                          EXPECT_EQ(readKey(), "") << "each key closed a box";
                        }),
            0);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(lastErrorCode, errDiskNotReady);
}

TEST(ErrorBox, FailingAgainAfterAWaitingKeyShowsTheBoxAndWaits) {
  HeadlessHost host(shortRun());
  host.queueKeys("x");
  int attempts = 0;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          installErrorBox();
                          setScreenMode(8);
                          retriedOperation([&] {
                            ++attempts;
                            raiseError(errOutOfPaper);
                          });
                        }),
            3);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(screenLine(host.screenText(), 2), "Out of paper");
  EXPECT_EQ(lastErrorCode, errOutOfPaper);
}

TEST(ErrorBox, AnErrorWhileTheBoxIsOpenEndsTheProgramWithOneLine) {
  HeadlessHost host;
  int attempts = 0;
  testing::internal::CaptureStderr();
  // With row 1 outside the text window the box cannot print its first line.
  int exitCode = runHeadless(host, [&] {
    installErrorBox();
    setScreenMode(8);
    setTextWindow(5, 20);
    retriedOperation([&] {
      ++attempts;
      raiseError(errFileNotFound);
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
                          setScreenMode(7, 1, 1);
                          fillBox(0, 0, 319, 199, 9);
                          setPages(0, 1);
                          fillBox(0, 0, 319, 199, 4);
                          locate(7, 5);
                          hiddenBefore = displayState().pages[0];
                          shownBefore = displayState().pages[1];
                          runtimeErrorBox(errFileNotFound);
                          EXPECT_EQ(displayState().activePage, 0);
                          EXPECT_EQ(displayState().visiblePage, 1);
                          EXPECT_EQ(cursorRow(), 7) << "the active page's cursor stays";
                          EXPECT_EQ(cursorColumn(), 5);
                          EXPECT_EQ(displayState().pages[0], hiddenBefore);
                          EXPECT_EQ(displayState().pages[1], shownBefore) << "restored";
                        }),
            0);
  EXPECT_TRUE(host.scriptFinished()) << "the box was seen";
}

TEST(ErrorBox, BeforeAnyScreenModeTheTerminalShowsTheRealErrorAndTheGameGoesOn) {
  // WELCOME.SGF is a folder: opening it fails before the picture sets a mode.
  GameFolder folder;
  const std::vector<uint8_t> welcome = folder.readFile("WELCOME.SGF");
  std::filesystem::remove("WELCOME.SGF");
  std::filesystem::create_directory("WELCOME.SGF");
  // The player puts the file back while the message waits, then presses a key.
  class Mending : public HeadlessHost {
   public:
    std::function<void()> mend;
    void service(double until, bool waitingForInput) override {
      if (waitingForInput && mend && currentScreenMode() == 0) {
        mend();
        mend = nullptr;
        queueKeys(" ");
      }
      HeadlessHost::service(until, waitingForInput);
    }
  } host;
  host.mend = [&] {
    std::filesystem::remove("WELCOME.SGF");
    folder.writeFile("WELCOME.SGF", welcome);
  };
  host.setScript("expect Version\nkey enter\nexpect Enter number of option\nline 6\nline y\n");
  testing::internal::CaptureStderr();
  const int exitCode = runHeadless(host);
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(host.scriptFinished());
  EXPECT_EQ(terminal, "Error:\nPath/File access error\nPress any key when corrected\n");
}

// Every service that fails hands its error to the box and is tried again: with one
// key typed, the box opens, closes and opens again for the same error, and waits.
TEST(ErrorBox, EveryFailingServiceOpensTheBoxAndIsRetried) {
  struct Case {
    const char* name;
    bool inMode;  // mode 8 first, or no mode at all
    std::function<void(HeadlessHost&)> fail;
    const char* message;
  };
  std::array<uint8_t, 4> record{};
  const std::vector<Case> cases = {
      {"setScreenMode", true, [](HeadlessHost&) { setScreenMode(5); }, "Illegal function call"},
      {"setPages", true, [](HeadlessHost&) { setPages(1, 0); }, "Illegal function call"},
      {"setColor", true, [](HeadlessHost&) { setColor(16); }, "Illegal function call"},
      {"background", true, [](HeadlessHost&) { setColor(15, 16); }, "Illegal function call"},
      {"locate", true, [](HeadlessHost&) { locate(30, 1); }, "Illegal function call"},
      {"setTextWindow", true, [](HeadlessHost&) { setTextWindow(9, 3); }, "Illegal function call"},
      {"plot", true, [](HeadlessHost&) { plot(1, 1, 16); }, "Illegal function call"},
      {"drawLine", true, [](HeadlessHost&) { drawLine(1, 1, 9, 9, 16); }, "Illegal function call"},
      {"fillBox", true, [](HeadlessHost&) { fillBox(1, 1, 9, 9, 16); }, "Illegal function call"},
      {"drawCircle", true, [](HeadlessHost&) { drawCircle(50, 50, -3); }, "Illegal function call"},
      {"arc", true, [](HeadlessHost&) { drawCircle(50, 50, 3, -1, 7, 1); },
       "Illegal function call"},
      {"floodFill", true, [](HeadlessHost&) { floodFill(1, 1, 16); }, "Illegal function call"},
      {"drawMacro", true, [](HeadlessHost&) { drawMacro("Q"); }, "Illegal function call"},
      {"putBlock", true,
       [](HeadlessHost&) {
         putBlock(0, 0, ScreenBlock{2, 2, {}}, PutAction::pset);
       },
       "Illegal function call"},
      {"printUsing", true, [](HeadlessHost&) { printUsing("&", {5}, true); }, "Type mismatch"},
      {"sleepSeconds", true, [](HeadlessHost&) { sleepSeconds(-1); }, "Illegal function call"},
      {"playTone", true, [](HeadlessHost&) { playTone(-1, 1); }, "Illegal function call"},
      {"openFile", true, [](HeadlessHost&) { openFile("", 1, FileKind::record, 4); },
       "Bad file name"},
      {"readRecord", true, [&](HeadlessHost&) { readRecord(7, record); }, "Bad file mode"},
      {"writeRecord", true, [&](HeadlessHost&) { writeRecord(7, 1, record); }, "Bad file mode"},
      {"fileLength", true, [](HeadlessHost&) { fileLength(7); }, "Bad file mode"},
      {"deleteFile", true, [](HeadlessHost&) { deleteFile("NOSUCH.*"); }, "File not found"},
      {"printerLine", true,
       [](HeadlessHost& host) {
         host.failPrinter(errOutOfPaper, 100);
         printerLine("x");
       },
       "Out of paper"},
      {"replaceFile", true,
       [&](HeadlessHost& host) {
         host.failFileOperation("open", "X.DAT.new", errDiskFull, 100);
         replaceFile("X.DAT", record);
       },
       "Disk full"},
      {"showPicture", true, [](HeadlessHost&) { showPicture("FOLDER.SGF"); },
       "Path/File access error"},
      // Before any mode: the first steps of loading the cities, for example.
      {"clearScreen", false, [](HeadlessHost&) { loadCityDatabase(); }, "Illegal function call"},
      {"printCentered", false, [](HeadlessHost&) { printCentered(12, "x"); },
       "Illegal function call"},
      {"whole window", false, [](HeadlessHost&) { setTextWindow(); }, "Illegal function call"},
  };
  GameFolder folder{GameFolder::empty};
  std::filesystem::create_directory("FOLDER.SGF");
  for (const Case& c : cases) {
    HeadlessHost host(shortRun());
    host.queueKeys(" ");
    lastErrorText.clear();
    testing::internal::CaptureStderr();
    const int exitCode = runHeadless(host, [&] {
      installErrorBox();
      createCityTable();
      if (c.inMode) setScreenMode(8);
      c.fail(host);
    });
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 3) << c.name << " ends waiting in the box";
    EXPECT_EQ(lastErrorText, c.message) << c.name;
    const std::string message = c.message;
    if (c.inMode) {
      EXPECT_EQ(screenLine(host.screenText(), 2).substr(0, message.size()), message) << c.name;
    } else {
      const std::string box = "Error:\n" + message + "\nPress any key when corrected\n";
      EXPECT_EQ(terminal, box + box) << c.name;
    }
  }
}

}  // namespace
