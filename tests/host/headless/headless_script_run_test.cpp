/*
 * Runs scripts against small programs and checks when each item takes effect and what the host
 * records. The script moves on while the program waits or polls, so input, screen output and the
 * clock are interleaved the same way every time. Programs run as lambdas inside runHeadless and
 * hand their findings to outer variables, which are checked after the run. The later tests cover
 * the mouse, shots, printer lines and injected faults, and the clean state at the start of each
 * run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/common/png_image.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/printer.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "tests/support/file_text.h"

namespace {

// The directory is removed but not made again, so files found there come from the run under test.
std::filesystem::path freshDirectory(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("skarnfeld_" + name);
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(HeadlessScriptRun, AfterTimesTheNextItemWhateverTheProgramDoes) {
  HeadlessHost host;
  // The x is due at 1.5 s. The two delays after it add up to 0.5 s, which puts the tab at 2.0 s.
  host.setScript("after 1.5\ntype x\nafter 0.25\nafter 0.25\nkey tab\n");
  std::vector<double> arrivals;
  runHeadless(host, [&] {
    // Busy on the clock alone: never polls the keyboard.
    uint64_t seen = 0;
    while (host.monotonicSeconds() < 3) {
      pc::timerSeconds();
      // Watching the count of presses notices a key without taking it from the buffer. The clock
      // polls in this loop are what make the time pass.
      if (pc::keyboardState().presses != seen) {
        seen = pc::keyboardState().presses;
        arrivals.push_back(host.monotonicSeconds());
      }
    }
  });
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_NEAR(arrivals[0], 1.5, 0.0005) << "seen at the poll after it arrived";
  EXPECT_NEAR(arrivals[1], 2.0, 0.0005) << "the afters in a row add up";
  EXPECT_TRUE(host.scriptFinished());
}

TEST(HeadlessScriptRun, EachItemWaitsForTheProgramToWaitAgain) {
  HeadlessHost host;
  host.setScript("line first\nline second\n");
  std::string first, second;
  // Preset to an impossible count, so a 0 can only come from the program.
  size_t waitingAfterFirst = 99;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(9);
                          first = pc::inputLine("", {});
                          // Typing both lines at once would leave "second" and its Enter waiting
                          // here.
                          waitingAfterFirst = pc::keyboardState().buffer.size();
                          second = pc::inputLine("", {});
                        }),
            0);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(waitingAfterFirst, 0u) << "the second line is typed only at the next wait";
  EXPECT_EQ(second, "second");
}

TEST(HeadlessScriptRun, TypingMoreThanTheTypeAheadBufferHoldsLosesNothing) {
  HeadlessHost host;
  // Far more than the 15 keys a PC's type-ahead buffer holds. "type" adds no Enter, so the same
  // input goes on into the next item: y and z find the line full, and the Enter of "line" ends it.
  std::string longText(255, 'x');
  host.setScript("type " + longText + "\nline yz\n");
  std::string typed;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(9);
                          typed = pc::inputLine("", {});
                        }),
            0);
  EXPECT_EQ(typed, longText) << "the line keeps its first 255 characters";
  EXPECT_TRUE(host.scriptFinished());
}

TEST(HeadlessScriptRun, ExpectHoldsTheScriptUntilTheTextIsShown) {
  // "Ready" is shown before the sleep, so Bob is typed at once and ends the sleep at 0, staying in
  // the buffer for the input. "Steady" is shown only afterwards, so that sleep lasts its full
  // second. An expect still open gives 4 when the program is stuck or reaches the limit, but 0
  // when the program ends by itself. With the script used up, the limit gives 3.
  struct Case {
    const char* script;
    bool busyAfterwards;  // the program ends, or runs on the clock until the limit
    int exitCode;
    const char* typed;
    double slept;
  } cases[] = {
      {"expect Steady\nline Bob\n", false, 0, "Bob", 1},
      {"expect Ready\nline Bob\n", false, 0, "Bob", 0},
      {"expect Never shown\nline Bob\n", false, 4, "", 1},
      {"line Bob\nexpect Never shown\n", false, 0, "Bob", 0},
      {"line Bob\nexpect Never shown\n", true, 4, "Bob", 0},
      {"line Bob\nexpect Steady\n", true, 3, "Bob", 0},
  };
  for (const Case& c : cases) {
    HeadlessHost::Options options;
    options.limitSeconds = 60;
    HeadlessHost host(options);
    host.setScript(c.script);
    std::string typed;
    double slept = -1;
    int code = runHeadless(host, [&] {
      pc::setScreenMode(9);
      pc::printText("Ready", true);
      pc::sleepSeconds(1);
      slept = host.monotonicSeconds();
      pc::printText("Steady", true);
      // In the case that expects text before the name, this call never returns, so typed stays
      // empty.
      typed = pc::inputLine("Name ", {});
      while (c.busyAfterwards) pc::timerSeconds();
    });
    EXPECT_EQ(code, c.exitCode) << c.script;
    EXPECT_EQ(typed, c.typed) << c.script;
    EXPECT_NEAR(slept, c.slept, 1 / 18.2) << c.script;
  }
}

TEST(HeadlessScriptRun, MovesAndClicksTheMouse) {
  HeadlessHost::Options options;
  options.mouse = true;
  HeadlessHost host(options);
  host.setScript("mouse 100 50\nclick\nmouse 7 8\n");
  int buttons = 0;
  pc::MouseDriverReleases releases;
  pc::MouseDriverStatus status;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(9);
                          // The reset returns the number of buttons. The loops after it call the
                          // driver again and again, which lets the script go on to the click and
                          // then to the last move.
                          buttons = pc::mouseDriverReset();
                          while (releases.count == 0) releases = pc::mouseDriverReleases(0);
                          while (pc::mouseDriverStatus().x != 7) pc::mouseDriverReleases(0);
                          status = pc::mouseDriverStatus();
                        }),
            0);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(releases.count, 1);
  // A release carries the position where the button was let go, not the later one at 7, 8.
  EXPECT_EQ(releases.x, 100);
  EXPECT_EQ(releases.y, 50);
  EXPECT_FALSE(status.left) << "the click released the button";
  EXPECT_EQ(status.y, 8);

  // The variable still holds 2 from the first run, so a 0 must come from this reset.
  HeadlessHost without;
  runHeadless(without, [&] { buttons = pc::mouseDriverReset(); });
  EXPECT_EQ(buttons, 0) << "no driver without the mouse option";
}

TEST(HeadlessScriptRun, ShotsCaptureTheVisiblePageAndItsText) {
  std::filesystem::path out = freshDirectory("shots");
  HeadlessHost::Options options;
  options.outDir = out.string();
  HeadlessHost host(options);
  host.setScript("shot menu\nkey enter\n");
  EXPECT_EQ(runHeadless(host,
                        [] {
                          pc::setScreenMode(9);
                          pc::setColor(14, 1);
                          pc::locate(2, 3);
                          pc::printText("Shot me", false);
                          // Waits for a key, which gives the script time to take the shot before
                          // its Enter lets the program end.
                          pc::sleepSeconds(0);
                        }),
            0);
  RgbImage image = readPng((out / "menu.png").string());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  // In mode 9 the second colour changes what index 0 looks like, so even pixels that were never
  // drawn come out blue.
  EXPECT_EQ(image.pixels[0], 0x0000AAu) << "index 0 shows the blue background";
  int yellow = 0;
  for (uint32_t pixel : image.pixels) yellow += pixel == 0xFFFF55;
  EXPECT_GT(yellow, 20) << "the text in light yellow";
  // Row 2, column 3 becomes one empty line and two blanks. With the seven characters of the text
  // and the line end, that makes 11.
  EXPECT_EQ(fileText(out / "menu.txt").substr(0, 11), "\n  Shot me\n");
}

TEST(HeadlessScriptRun, PrinterLinesAreCapturedAndFaultsRaised) {
  std::filesystem::path out = freshDirectory("printer");
  HeadlessHost::Options options;
  options.outDir = out.string();
  HeadlessHost host(options);
  // The last argument limits each fault to one failure. The first print fails and its repeat
  // succeeds, so "Moscow" is captured once.
  host.failPrinter(pc::errOutOfPaper, 1);
  host.failFileOperation("open", "TOP10.DAT", pc::errDiskNotReady, 1);
  std::vector<int> errors;
  // Only runtime errors are collected. Any other exception passes through to runHeadless.
  auto attempt = [&](const std::function<void()>& operation) {
    try {
      operation();
    } catch (const pc::RuntimeError& error) {
      errors.push_back(error.number);
    }
  };
  runHeadless(host, [&] {
    attempt([] { pc::printerLine("Moscow"); });
    attempt([] { pc::printerLine("Moscow"); });
    // The & takes the whole string and ## a number two digits wide, which gives "Kiev 12".
    attempt([] { pc::printerLine("& ##", {"Kiev", 12}); });
    attempt([] { pc::openFile("TOP10.DAT", 1, pc::FileKind::record, 22); });
  });
  EXPECT_EQ(errors, (std::vector<int>{pc::errOutOfPaper, pc::errDiskNotReady}));
  EXPECT_EQ(host.printerLines(), (std::vector<std::string>{"Moscow", "Kiev 12"}));
  EXPECT_EQ(fileText(out / "printer.txt"), "Moscow\nKiev 12\n");
}

TEST(HeadlessScriptRun, EveryRunStartsOnAFreshPcAndUninstallsTheHost) {
  HeadlessHost first;
  EXPECT_EQ(runHeadless(first,
                        [] {
                          pc::setScreenMode(9);
                          pc::deliverKey("a");
                          // The error ends the run with code 1, leaving mode 9 and an unread key
                          // behind. The second run must see neither.
                          pc::locate(99, 1);  // Illegal function call, not handled
                        }),
            1);
  // The first host object still exists, but it is no longer installed, so asking for the current
  // host throws.
  EXPECT_THROW(pc::host(), std::logic_error);
  HeadlessHost second;
  int mode = -1;
  size_t waiting = 99;
  EXPECT_EQ(runHeadless(second,
                        [&] {
                          mode = pc::currentScreenMode();
                          waiting = pc::keyboardState().buffer.size();
                          // A program can end itself by throwing this, and its number becomes the
                          // exit code.
                          throw pc::ProgramEnd{7};
                        }),
            7);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(waiting, 0u);
}

}  // namespace
