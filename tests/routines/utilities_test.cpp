#include "shell/utilities.h"

#include <gtest/gtest.h>

#include "display/services.h"
#include "shell/reply.h"
#include "tests/display/fake_host.h"

namespace {

TEST(FormatClock, MinutesColonTwoDigitSeconds) {
  struct Case {
    int16_t seconds;
    const char* text;
  } cases[] = {{0, "0:00"},     {7, "0:07"},     {9, "0:09"},      {10, "0:10"},
               {59, "0:59"},    {60, "1:00"},    {61, "1:01"},     {125, "2:05"},
               {599, "9:59"},   {600, "10:00"},  {3599, "59:59"},  {3600, "60:00"},
               {32767, "546:07"}, {-1, "0:00"}, {-32768, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(formatClock(c.seconds), c.text) << c.seconds;
}

TEST(PrintCentered, ColumnIsRoundedHalfToEven) {
  struct Case {
    int length, column;
  } cases[] = {{9, 36}, {10, 35}, {14, 33}, {19, 30}, {21, 30}, {28, 26}, {29, 26}, {78, 1}, {0, 40}};
  for (const Case& c : cases) {
    FakeHost fake;
    setScreenMode(9);
    fillBox(0, 28, 639, 41, 3);  // row 3 painted, so the printed cells show up
    printCentered(3, std::string(c.length, 'x'));
    EXPECT_EQ(cursorRow(), 4) << c.length;
    EXPECT_EQ(cursorColumn(), 1) << c.length;
    int first = 0, last = 0;
    for (int column = 1; column <= 80; ++column) {
      if (displayState().pages[0][30 * 640 + (column - 1) * 8 + 1] != 3) {
        if (!first) first = column;
        last = column;
      }
    }
    if (c.length == 0) {
      EXPECT_EQ(first, 0);
    } else {
      EXPECT_EQ(first, c.column) << c.length;
      EXPECT_EQ(last, c.column + c.length - 1) << c.length;
    }
  }
}

TEST(FlushKeyboard, DiscardsEveryWaitingKeyAndReturns) {
  FakeHost fake;
  flushKeyboard();
  for (int i = 0; i < 10; ++i) deliverKey("k");
  flushKeyboard();
  EXPECT_TRUE(keyboardState().buffer.empty());
  EXPECT_EQ(fake.now, 0) << "nothing waits for new keys";
}

TEST(CalibrateSpeed, CountsPollsForThreeQuartersOfASecond) {
  FakeHost fake;  // 0.5 ms a poll: about 1500 polls
  int16_t atNoon = calibrateSpeed();
  EXPECT_NEAR(fake.now, 0.75, 0.06);
  EXPECT_NEAR(atNoon, 1500 / 55.875, 2);

  FakeHost nearMidnight;
  nearMidnight.midnightOffset = 86399.6;
  int16_t acrossMidnight = calibrateSpeed();
  EXPECT_NEAR(nearMidnight.now, 0.75, 0.06) << "the wrap of the timer neither stops nor stalls it";
  EXPECT_NEAR(acrossMidnight, atNoon, 2);
}

TEST(Replies, NormalisedToTheirFirstCharacter) {
  struct Case {
    const char* reply;
    const char* menu;
    const char* yesNo;
  } cases[] = {{"  3", "3", "3"}, {"12", "1", "1"}, {"5x", "5", "5"}, {"", "", ""},
               {"   ", "", ""},   {"y", "y", "Y"},  {" yes", "y", "Y"}, {"Yes please", "Y", "Y"},
               {"no", "n", "N"},  {"\tY", "\t", "\t"}};
  for (const Case& c : cases) {
    EXPECT_EQ(normaliseMenuReply(c.reply), c.menu) << c.reply;
    EXPECT_EQ(normaliseYesNo(c.reply), c.yesNo) << c.reply;
  }
}

}  // namespace
