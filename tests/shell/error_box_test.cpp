#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/pc_state.h"
#include "display/services.h"
#include "host/headless/headless_host.h"
#include "shell/recovery.h"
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
                          setScreenMode(8);
                          result = recovering([&] {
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
                          setScreenMode(8);
                          recovering([&] {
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
  // Without a screen mode the block under the box cannot be saved.
  int exitCode = runHeadless(host, [&] {
    recovering([&] {
      ++attempts;
      raiseError(errFileNotFound);
    });
  });
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(report, "Run-time error 5: Illegal function call\n");
}

}  // namespace
