// The strike's clock: its text and the speed factor calibrated from the timer.
#include "strike/strike_clock.h"

#include <gtest/gtest.h>

#include "strike/speed_calibration.h"
#include "tests/support/fake_host.h"

namespace {

// Minutes are neither padded nor carried into hours, so 3600 gives 60:00 and 32767 gives 546:07.
// Negative times show as zero.
TEST(FormatClock, MinutesColonTwoDigitSeconds) {
  struct Case {
    int16_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},       {7, "0:07"},    {9, "0:09"},     {10, "0:10"},
               {59, "0:59"},      {60, "1:00"},   {61, "1:01"},    {125, "2:05"},
               {599, "9:59"},     {600, "10:00"}, {3599, "59:59"}, {3600, "60:00"},
               {32767, "546:07"}, {-1, "0:00"},   {-32768, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(formatClock(c.seconds), c.text) << c.seconds;
}

TEST(CalibrateSpeed, CountsPollsForThreeQuartersOfASecond) {
  FakeHost fake;  // 0.5 ms a poll: about 1500 polls
  int16_t atNoon = calibrateSpeed();
  EXPECT_NEAR(fake.now, 0.75, 0.06);
  // The result is the number of polls divided by 55.875, here about 26.8.
  EXPECT_NEAR(atNoon, 1500 / 55.875, 2);

  FakeHost nearMidnight;
  // Midnight comes 0.4 s into the 0.75 s measured, so the timer falls back to 0 midway; the count
  // must match the one at noon.
  nearMidnight.midnightOffset = 86399.6;
  int16_t acrossMidnight = calibrateSpeed();
  EXPECT_NEAR(nearMidnight.now, 0.75, 0.06) << "the wrap of the timer neither stops nor stalls it";
  EXPECT_NEAR(acrossMidnight, atNoon, 2);
}

}  // namespace
