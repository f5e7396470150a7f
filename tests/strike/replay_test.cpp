
/*
 * Runs the replay on a virtual clock and checks its notice, its sounds and its end, first
 * undisturbed and then with a device error during the fall. The hosts watch from inside their
 * service calls, where the replay waits, and use the number of tones recorded so far to tell which
 * phase it has reached. The tone list is therefore both the progress marker and the evidence for
 * the timing checks afterwards. Each test works in its own copy of the game folder.
 */
#include "strike/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "shell/error_box.h"
#include "tests/strike/failing_service.h"
#include "tests/strike/game_copy.h"
#include "tests/strike/strike_world.h"
#include "tests/support/golden.h"

namespace {

// The fall steps down one hertz a tone from 2000 to 200, both ends included, which makes 1801
// tones. The 638 crackles of 1/22 tick each fill exactly 29 ticks.
constexpr int fallingTones = 1801, crackles = 638;
constexpr double tick = 1 / 18.2;

// Takes the screen while the replay waits for the key after the explosion.
class ReplayWatch : public HeadlessHost {
 public:
  std::string announcement;
  double announcedAt = -1;
  bool explosionShot = false;

  void service(double until, bool waitingForInput) override {
    // The first wait for input is the pause under the notice, so the text and time are taken
    // there, before the base class lets the clock run on.
    if (waitingForInput && announcedAt < 0) {
      announcement = screenText();
      announcedAt = monotonicSeconds();
    }
    HeadlessHost::service(until, waitingForInput);
    if (!waitingForInput) return;
    // The full tone count marks the wait after the explosion; the flag keeps later waits from
    // taking the picture again.
    if (!explosionShot && tones().size() == fallingTones + crackles) {
      explosionShot = true;
      expectGoldenScreen("strike_replay_explosion");
      EXPECT_EQ(strike_test::visiblePixel(100, 0), 7) << "the bomb's first point";
    }
  }
};

TEST(Replay, FallsForNineSecondsThenExplodesAndWipesAfterAKey) {
  strike_test::GameCopy game;
  ReplayWatch host;
  host.setScript("expect 1,010,101\ntype x");
  double end = 0;
  ASSERT_EQ(runHeadless(host,
                        [&] {
                          pc::setScreenMode(9);  // as the strike leaves it
                          runReplay();
                          end = host.monotonicSeconds();
                        }),
            0);
  ASSERT_TRUE(host.explosionShot);
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> lines;
    size_t from = 0;
    // Only lines closed by a newline are kept; text after the last one is dropped.
    for (size_t at; (at = host.announcement.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(host.announcement.substr(from, at - from));
    return lines;
  }();
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[11].find("Prepare for instant replay !"), 25u) << "centred on row 12";

  const std::vector<ToneRecord>& tones = host.tones();
  ASSERT_EQ(tones.size(), static_cast<size_t>(fallingTones + crackles));
  for (int i = 0; i < fallingTones; ++i) {
    EXPECT_EQ(tones[i].frequency, 2000 - i);
    EXPECT_NEAR(tones[i].ticks, 2.0 / 22, 1e-9);
  }
  for (int i = fallingTones; i < fallingTones + crackles; ++i) {
    EXPECT_GE(tones[i].frequency, 50);
    EXPECT_LE(tones[i].frequency, 800);
    EXPECT_NEAR(tones[i].ticks, 1.0 / 22, 1e-9);
  }
  EXPECT_NEAR(tones[0].start - host.announcedAt, 3, 0.01) << "three seconds' notice";
  const double fall = tones[fallingTones].start - tones[0].start;
  // 1801 tones of 2/22 tick make about 163.7 ticks, and at 18.2 ticks a second that is 8.996
  // seconds.
  EXPECT_NEAR(fall, fallingTones * 2 / 22.0 * tick, 1e-6);
  EXPECT_NEAR(fall, 8.996, 0.001);
  // Measured to the end of the last crackle, not to its start, so that all 638 durations are
  // counted.
  const double explosion =
      tones.back().start + tones.back().ticks * tick - tones[fallingTones].start;
  EXPECT_NEAR(explosion, crackles / 22.0 * tick, 1e-6);
  EXPECT_GT(end - tones.back().start, 4.5) << "the wipe takes about five seconds after the key";
}

// The host fails in the middle of the bomb's fall; after the box the replay begins
// again with its notice and the whole fall, and ends at the key after the explosion.
TEST(Replay, AnErrorStartsItAgainFromTheNotice) {
  // Being constexpr, it can be read by the local class and its lambda without a capture.
  constexpr size_t tonesBeforeTheError = 500;
  strike_test::GameCopy game;
  class Watch : public strike_test::FailingService {
   public:
    Watch()
        : FailingService(pc::errDeviceFault, [](const FailingService& host) {
            return host.tones().size() == tonesBeforeTheError;
          }) {}
    int notices = 0;
    void textPrinted(int row, int column, const std::string& text, bool endLine) override {
      if (text.find("Prepare for instant replay !") != std::string::npos) ++notices;
      FailingService::textPrinted(row, column, text, endLine);
    }
    void service(double until, bool waitingForInput) override {
      // The count includes the 500 tones of the broken fall, because the host's record runs on
      // across the restart. The key is queued before the base call so that this same wait can
      // receive it.
      if (waitingForInput && tones().size() == tonesBeforeTheError + fallingTones + crackles)
        queueKeys("x");
      FailingService::service(until, waitingForInput);
    }
  };
  Watch host;
  ASSERT_EQ(runHeadless(host,
                        [] {
                          installErrorBox();
                          pc::setScreenMode(9);
                          runReplay();
                        }),
            0);
  EXPECT_TRUE(host.failed);
  EXPECT_EQ(host.notices, 2);
  const std::vector<ToneRecord>& tones = host.tones();
  ASSERT_EQ(tones.size(), tonesBeforeTheError + fallingTones + crackles);
  // The broken fall had reached 2000 - 499 = 1501 Hz, so a 2000 here shows a new start and not a
  // continuation.
  EXPECT_EQ(tones[tonesBeforeTheError].frequency, 2000) << "the fall begins at its top again";
}

}  // namespace
