// printCentered and flushKeyboard.
#include "routines/utilities.h"

#include <gtest/gtest.h>

#include "pc/draw.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "tests/support/fake_host.h"

namespace {

TEST(PrintCentered, ColumnIsRoundedHalfToEven) {
  // The column is (80 - length) / 2 with halves going to the even neighbour: length 9 gives 35.5
  // and so 36, length 19 gives 30.5 and so 30.
  struct Case {
    int length, column;
  } cases[] = {{9, 36},  {10, 35}, {14, 33}, {19, 30}, {21, 30},
               {28, 26}, {29, 26}, {78, 1},  {0, 40}};
  for (const Case& c : cases) {
    FakeHost fake;
    pc::setScreenMode(9);
    pc::fillBox(0, 28, 639, 41, 3);  // row 3 painted, so the printed cells show up
    printCentered(3, std::string(c.length, 'x'));
    EXPECT_EQ(pc::cursorRow(), 4) << c.length;
    EXPECT_EQ(pc::cursorColumn(), 1) << c.length;
    int first = 0, last = 0;
    for (int column = 1; column <= 80; ++column) {
      if (pc::displayState().pages[0][30 * 640 + (column - 1) * 8 + 1] != 3) {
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
  // With no key waiting the call must return too.
  flushKeyboard();
  for (int i = 0; i < 10; ++i) pc::deliverKey("k");
  flushKeyboard();
  EXPECT_TRUE(pc::keyboardState().buffer.empty());
  EXPECT_EQ(fake.now, 0) << "nothing waits for new keys";
}

}  // namespace
