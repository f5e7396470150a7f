/*
 * Checks tone timing against the clock and the tone list that FakeHost records. playTone returns
 * once the tone before it has ended, so the clock runs one tone behind the queued sound.
 */
#include "pc/sound.h"

#include <gtest/gtest.h>

#include "pc/errors.h"
#include "tests/support/fake_host.h"

namespace {

constexpr double tick = 1 / 18.2;

TEST(Tones, EachCallWaitsForTheToneBeforeIt) {
  FakeHost fake;
  std::vector<double> returned;
  for (int i = 0; i < 20; ++i) {
    pc::playTone(440, 1);
    returned.push_back(fake.now);
  }
  EXPECT_DOUBLE_EQ(returned.front(), 0);
  // The first call returns at 0 and each later one a tick after the last, so call 20 returns at 19
  // ticks.
  EXPECT_NEAR(returned.back(), 19 * tick, 1e-9);
  ASSERT_EQ(fake.tones.size(), 20u);
  EXPECT_NEAR(fake.tones.back().start + fake.tones.back().seconds, 20 * tick, 1e-9);
  for (size_t i = 1; i < fake.tones.size(); ++i)
    EXPECT_NEAR(fake.tones[i].start, fake.tones[i - 1].start + tick, 1e-9) << "back to back";
}

TEST(Tones, LengthsAreKeptToOneTwentySecondOfATick) {
  struct Case {
    // 0.1 ticks is 2.2 steps and gives 2; 0.01 is 0.22 steps yet still gives 1, while 0 stays 0.
    double ticks, expectedTicks;
  } cases[] = {{0.1, 2 / 22.0}, {0.025, 1 / 22.0}, {1, 1}, {0.01, 1 / 22.0}, {0, 0}};
  for (const Case& c : cases) {
    FakeHost fake;
    pc::playTone(1000, c.ticks);
    EXPECT_NEAR(fake.tones.at(0).seconds, c.expectedTicks * tick, 1e-12) << c.ticks;
  }
}

TEST(Tones, NegativeLengthsAndFrequenciesAreRefused) {
  FakeHost fake;
  EXPECT_THROW(pc::playTone(440, -1), pc::RuntimeError);
  EXPECT_THROW(pc::playTone(-5, 1), pc::RuntimeError);
  EXPECT_TRUE(fake.tones.empty());
}

TEST(Beep, SoundsWithoutWaitingAndDelaysTheNextTone) {
  FakeHost fake;
  pc::beep();
  EXPECT_DOUBLE_EQ(fake.now, 0);
  pc::playTone(200, 1);
  // The beep lasts 0.25 seconds, and playTone waits that out.
  EXPECT_NEAR(fake.now, 0.25, 1e-9);
  ASSERT_EQ(fake.tones.size(), 2u);
  EXPECT_EQ(fake.tones[0].frequency, 800);
}

}  // namespace
