/*
 * Checks how simulated time passes in a HeadlessHost. Each test runs a small program through
 * runHeadless and reads the host's monotonic clock, which starts at 0 and moves on when the
 * program sleeps, polls the clock, waits for a retrace or queues tones. Scripted keys arrive at
 * simulated moments, so the expected times are mostly exact. A program that would go on for ever
 * is stopped at the host's limit with exit code 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/state.h"
#include "strike/speed_calibration.h"

namespace {

// Length of one PC timer tick, about 0.055 s. It serves both as the unit of tone lengths and as
// the tolerance for sleeps.
constexpr double tick = 1 / 18.2;

// Only clears and names the directory. It is not created here, so whatever is found in it later
// was written by the run.
std::filesystem::path freshDirectory(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("skarnfeld_" + name);
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(HeadlessClock, SleepIsEndedOnlyByAKeyPressedDuringIt) {
  HeadlessHost host;
  // The key comes at 3.5 s on the host's clock. The first sleep runs its full 2 s, and the second
  // is cut off after about 1.5 of its 5 s.
  host.setScript("after 3.5\nkey enter\n");
  double firstSleep = 0, secondSleep = 0;
  std::string keys;
  int code = runHeadless(host, [&] {
    pc::deliverKey("a");  // waiting before the sleep starts
    pc::sleepSeconds(2);
    firstSleep = host.monotonicSeconds();
    pc::sleepSeconds(5);
    secondSleep = host.monotonicSeconds() - firstSleep;
    // Two reads, because the key waiting from before the first sleep comes out ahead of the Enter
    // that ended the second.
    keys = pc::readKey();
    keys += pc::readKey();
  });
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(firstSleep, 2.0, tick) << "the waiting key does not end the sleep";
  EXPECT_DOUBLE_EQ(firstSleep + secondSleep, 3.5) << "ended when the scripted key arrived";
  EXPECT_EQ(keys, "a\r") << "the key that ended the sleep stays in the buffer";
}

TEST(HeadlessClock, ShiftEndsASleepWithoutAKeyInTheBuffer) {
  HeadlessHost host;
  // With no "after" before it, the key is given as soon as the program waits, so the sleep takes
  // no time at all.
  host.setScript("key shift\n");
  double slept = -1;
  // Preset to something other than the expected empty string, so the check proves that readKey was
  // reached and returned nothing.
  std::string key = "?";
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          pc::sleepSeconds(10);
                          slept = host.monotonicSeconds();
                          key = pc::readKey();
                        }),
            0);
  EXPECT_DOUBLE_EQ(slept, 0);
  EXPECT_EQ(key, "");
}

TEST(HeadlessClock, ClockPollsLetTimePassSoPollingLoopsEnd) {
  HeadlessHost::Options options;
  options.startTimeOfDay = 86399.5;  // half a second before midnight
  HeadlessHost host(options);
  int16_t speed = 0;
  double calibration = 0;
  float afterMidnight = 0;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          speed = calibrateSpeed();
                          calibration = host.monotonicSeconds();
                          afterMidnight = pc::timerSeconds();
                        }),
            0);
  // 0.75 s of polls at half a millisecond each, counted across midnight.
  EXPECT_NEAR(calibration, 0.75, 2 * tick);
  // 0.75 s at 0.0005 s a poll makes 1500 polls, and 1500 / 55.875 is about 26.8. The tolerance
  // lets 25 to 28 pass.
  EXPECT_NEAR(speed, 1500 / 55.875, 2);
  // Starting at 86399.5, the calibration ends near 86400.25, which reads as about 0.25 after the
  // wrap.
  EXPECT_LT(afterMidnight, 1.0f) << "the clock went back to 0 at midnight";
}

TEST(HeadlessClock, RetraceWaitsForTheNextSixtiethOfASecond) {
  HeadlessHost host;
  double times[3] = {};
  runHeadless(host, [&] {
    for (double& t : times) {
      pc::waitRetrace();
      t = host.monotonicSeconds();
    }
  });
  // The first wait starts at time 0 and still lasts a whole sixtieth: a retrace at the very moment
  // of the call does not count.
  EXPECT_DOUBLE_EQ(times[0], 1 / 60.0);
  EXPECT_DOUBLE_EQ(times[1], 2 / 60.0);
  EXPECT_DOUBLE_EQ(times[2], 3 / 60.0);
  EXPECT_EQ(host.retraces(), 3u);
}

TEST(HeadlessClock, TonesPaceTheProgramAndAreLogged) {
  std::filesystem::path out = freshDirectory("tones");
  HeadlessHost::Options options;
  options.outDir = out.string();
  HeadlessHost host(options);
  std::vector<double> returned;
  runHeadless(host, [&] {
    for (int i = 0; i < 20; ++i) {
      pc::playTone(440 + i, 1);
      returned.push_back(host.monotonicSeconds());
    }
    pc::beep();
  });
  EXPECT_DOUBLE_EQ(returned.front(), 0);
  // A call waits for the tones before it but not for its own. The first returns at 0 and the
  // twentieth after 19 ticks, just as its tone starts.
  EXPECT_NEAR(returned.back(), 19 * tick, 1e-9);
  ASSERT_EQ(host.tones().size(), 21u);
  EXPECT_NEAR(host.tones().back().start, 20 * tick, 1e-9) << "the beep follows the last tone";
  EXPECT_TRUE(host.tones().back().isBeep);

  std::ifstream log(out / "sound.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    std::istringstream fields(lines[i]);
    double start = 0, ticks = 0;
    int frequency = 0;
    fields >> start >> frequency >> ticks;
    // The log holds the times as text, so the tolerances are wider than for the host's own
    // records.
    EXPECT_NEAR(start, i * tick, 1e-5) << lines[i];
    EXPECT_EQ(frequency, 440 + i) << lines[i];
    EXPECT_NEAR(ticks, 1.0, 1e-4) << lines[i];
  }
  EXPECT_NE(lines[20].find(" beep"), std::string::npos) << lines[20];
}

TEST(HeadlessClock, AnEndlessWaitJumpsToTheLimit) {
  HeadlessHost::Options options;
  options.limitSeconds = 90;
  HeadlessHost host(options);
  bool returned = false;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          // A sleep of 0 waits for a key without end. No script supplies one, so
                          // the clock goes straight to the limit and the run is ended from inside
                          // the call, which never returns.
                          pc::sleepSeconds(0);
                          returned = true;
                        }),
            3);
  EXPECT_FALSE(returned);
  EXPECT_DOUBLE_EQ(host.monotonicSeconds(), 90);
}

TEST(HeadlessClock, ABusyProgramIsStoppedAtTheLimit) {
  HeadlessHost::Options options;
  options.limitSeconds = 2;
  HeadlessHost host(options);
  EXPECT_EQ(runHeadless(host,
                        [] {
                          for (;;) pc::timerSeconds();
                        }),
            3);
  // The clock stops exactly on the limit, not one poll beyond it.
  EXPECT_DOUBLE_EQ(host.monotonicSeconds(), 2);
}

}  // namespace
