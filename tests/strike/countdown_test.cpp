
#include "strike/countdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "shell/error_box.h"
#include "strike/seven_segment.h"
#include "tests/strike/failing_service.h"
#include "tests/support/golden.h"

namespace {

TEST(CountdownDigits, RightDigitLightsTheSegmentsOfEachNumber) {
  // n, then the segments a to g lit for it.
  const std::vector<std::pair<int, std::string>> table{
      {10, "abcdef."}, {9, "abc..fg"}, {8, "abcdefg"}, {7, "abc...."},
      {6, "a.cdefg"},  {5, "a.cd.fg"}, {4, ".bc..fg"}, {3, "abcd..g"},
      {2, "ab.de.g"},  {1, ".bc...."}, {0, "abcdef."}};
  for (const auto& [n, lit] : table) {
    for (int i = 0; i < 7; ++i) {
      const char segment = static_cast<char>('a' + i);
      EXPECT_EQ(rightSegmentLit(segment, n), lit[i] == segment) << "n " << n << " " << segment;
    }
  }
}

// Watches what the display shows during a countdown: every change of the visible page.
class CountdownWatch : public HeadlessHost {
 public:
  struct Frame {
    double time;
    std::vector<uint8_t> pixels;
  };
  std::vector<Frame> frames;  // the first few, enough for the countdown
  int pageSwitches = 0;
  int changesOnShownPage = 0;  // the shown page changed without a page switch
  std::vector<std::pair<size_t, std::string>> goldenFrames;  // frame index, golden name

  void service(double until, bool waitingForInput) override {
    HeadlessHost::service(until, waitingForInput);
    const pc::DisplayState& display = pc::displayState();
    if (!display.mode || display.mode->mode != 7) return;
    const bool switched = display.visiblePage != shownPage;
    if (switched) ++pageSwitches;
    shownPage = display.visiblePage;
    if (frames.size() >= 16) return;
    const std::vector<uint8_t>& shown = display.pages[display.visiblePage];
    if (!frames.empty() && frames.back().pixels == shown) return;
    if (!switched && !frames.empty()) ++changesOnShownPage;
    frames.push_back({monotonicSeconds(), shown});
    for (const auto& [index, name] : goldenFrames) {
      if (index == frames.size() - 1) expectGoldenScreen(name);
    }
  }

 private:
  int shownPage = -1;
};

// The pixels of the number n drawn whole on a fresh mode-7 page.
std::vector<uint8_t> numberPage(int n) {
  std::vector<uint8_t> pixels;
  HeadlessHost host;
  runHeadless(host, [&] {
    pc::setScreenMode(7);
    pc::setColor(digitColour);
    drawCountdownNumber(n);
    pixels = pc::displayState().pages[0];
  });
  return pixels;
}

std::vector<ToneRecord> beeps(const HeadlessHost& host) {
  std::vector<ToneRecord> found;
  for (const ToneRecord& tone : host.tones()) {
    if (tone.isBeep) found.push_back(tone);
  }
  return found;
}

constexpr double oneSecond = 1;

TEST(Countdown, ShowsEachWholeNumberForASecondWithABeepThenIgnition) {
  CountdownWatch host;
  // Frame 0 is the blank screen of the new mode, frame 1 the number 10.
  host.goldenFrames = {
      {1, "strike_countdown_10"}, {2, "strike_countdown_09"}, {5, "strike_countdown_06"}};
  double end = 0;
  ASSERT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(8);  // the planning screens' mode
                          runCountdown();
                          end = host.monotonicSeconds();
                        }),
            0);

  ASSERT_GT(host.frames.size(), 13u);
  EXPECT_EQ(host.changesOnShownPage, 0) << "every number is drawn on the hidden page";
  const std::vector<ToneRecord> sounded = beeps(host);
  ASSERT_EQ(sounded.size(), 12u);
  for (int n = 10; n >= 0; --n) {
    const CountdownWatch::Frame& frame = host.frames[11 - n];
    EXPECT_EQ(frame.pixels, numberPage(n)) << "the number " << n << " shown whole";
    if (n < 10) {
      EXPECT_NEAR(frame.time - host.frames[10 - n].time, oneSecond, 0.005) << n;
    }
    EXPECT_NEAR(sounded[10 - n].start, frame.time, 0.005) << "the beep as " << n << " begins";
  }
  const double ignition = sounded[11].start;
  EXPECT_NEAR(ignition - host.frames[11].time, oneSecond, 0.005);
  EXPECT_GE(end - ignition, 3.5);
  EXPECT_LE(end - ignition, 4.5);
  EXPECT_GT(host.pageSwitches, 1000) << "the ignition switches pages at full speed";
}

TEST(Countdown, KeyPressCutsTheWaitOfOneNumberShort) {
  CountdownWatch host;
  host.setScript("after 2.5\ntype x");  // while 08 is shown, which would last until 2.97 s
  ASSERT_EQ(runHeadless(host,
                        [] {
                          pc::setScreenMode(8);
                          runCountdown();
                        }),
            0);
  const double start = host.frames[1].time;
  EXPECT_NEAR(host.frames[3].time - start, 2 * oneSecond, 0.01) << "08 as usual";
  EXPECT_NEAR(host.frames[4].time, 2.5, 0.01) << "07 comes at the key";
  EXPECT_NEAR(host.frames[5].time - host.frames[4].time, oneSecond, 0.005) << "06 a second later";
}

TEST(Countdown, IgnitionEndsAcrossMidnight) {
  HeadlessHost::Options options;
  options.startTimeOfDay = 86400 - 12.2;  // midnight falls into the ignition
  HeadlessHost host(options);
  double end = 0;
  ASSERT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(8);  // the planning screens' mode
                          runCountdown();
                          end = host.monotonicSeconds();
                          EXPECT_EQ(pc::currentScreenMode(), 7);
                        }),
            0);
  const double ignition = beeps(host).back().start;
  EXPECT_GE(end - ignition, 3.5);
  EXPECT_LE(end - ignition, 4.5);
}

// The host fails while 06 is shown; after the box the countdown begins again at 10 and
// runs its whole course, with all twelve of its beeps.
TEST(Countdown, AnErrorStartsItAgainFromTen) {
  strike_test::FailingService host(pc::errDeviceFault, [](const strike_test::FailingService& h) {
    return beeps(h).size() == 4 && pc::currentScreenMode() == 7;
  });
  ASSERT_EQ(runHeadless(host,
                        [] {
                          installErrorBox();
                          pc::setScreenMode(8);
                          runCountdown();
                        }),
            0);
  EXPECT_TRUE(host.failed);
  EXPECT_EQ(beeps(host).size(), 4u + 12u);
}

}  // namespace
