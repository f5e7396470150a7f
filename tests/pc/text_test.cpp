/*
 * Checks text output on the 640 by 350 screen of mode 9 and the formatting of numbers and
 * templates. The screen tests create a FakeHost, set the mode, paint boxes as markers, print, and
 * then look at the active page's pixels and the cursor. The mode has to be set before the painting
 * and printing that rely on its layout. The formatting tests need no screen and compare returned
 * strings.
 */
#include "pc/text.h"

#include <gtest/gtest.h>

#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "tests/support/fake_host.h"

namespace {

// Looks up the active page anew on each call. A pixel is one byte at y * 640 + x, and a text row
// is 14 pixels high, so row 2 starts at 14 * 640.
std::vector<uint8_t>& page() {
  return pc::displayState().pages[pc::displayState().activePage];
}

// True when any pixel of text row r (1-based) of a mode-9 screen is not colour 0.
bool rowInked(int row) {
  // Row 25 covers y from 336 to 349, the bottom of the screen.
  for (int y = (row - 1) * 14; y < row * 14; ++y)
    for (int x = 0; x < 640; ++x)
      if (page()[y * 640 + x] != 0) return true;
  return false;
}

TEST(TextOutput, EndingALineOnTheLastRowScrollsTheWindowAndKeepsTheLastRow) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::fillBox(0, 0, 639, 13, 4);      // a picture on row 1, lost by the scroll
  pc::fillBox(0, 14, 639, 27, 2);     // row 2 moves to row 1
  // Starts at x = 80, clear of the X in column 1, which covers only x from 0 to 7.
  pc::fillBox(80, 336, 639, 349, 3);  // row 25, right of the printed character
  pc::locate(25, 1);
  pc::printText("X", true);
  EXPECT_EQ(page()[0], 2) << "row 2 moved up by 14 pixels";
  EXPECT_EQ(page()[14 * 640], 0) << "row 2 now holds what row 3 held";
  EXPECT_EQ(page()[340 * 640 + 100], 3) << "the screen's last row is outside the window";
  EXPECT_EQ(pc::cursorRow(), 24);
  EXPECT_EQ(pc::cursorColumn(), 1);
}

TEST(TextOutput, WholeScreenWindowScrollsTheLastRowToo) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::setTextWindow();
  pc::fillBox(80, 336, 639, 349, 3);
  pc::locate(25, 1);
  pc::printText("X", true);
  // y = 326 lies in row 24 (322 to 335) and showed y = 340 before the scroll.
  EXPECT_EQ(page()[326 * 640 + 100], 3) << "row 25 moved up to row 24";
  EXPECT_FALSE(rowInked(25));
  EXPECT_EQ(pc::cursorRow(), 25);
}

// Columns 75 to 80 leave six cells for ten characters, so the text moves whole to row 4 instead of
// being split, and the cursor ends in column 11.
TEST(TextOutput, TextThatDoesNotFitStartsOnTheNextRow) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::locate(3, 75);
  pc::printText("0123456789", false);
  EXPECT_EQ(pc::cursorRow(), 4);
  EXPECT_EQ(pc::cursorColumn(), 11);
  EXPECT_FALSE(rowInked(3));
}

TEST(TextOutput, CellsAreOpaqueOverPictures) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::fillBox(0, 0, 7, 13, 4);
  pc::locate(1, 1);
  pc::printText(" ", false);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(page()[y * 640 + x], 0);
}

TEST(TextOutput, TextWindowScrollsOnlyItsOwnRows) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::fillBox(0, 140, 639, 153, 6);  // row 11, below a window of rows 1 to 10
  pc::setTextWindow(1, 10);
  // The first nine lines bring the cursor from row 1 to row 10; each of the last three scrolls the
  // window.
  for (int i = 0; i < 12; ++i) pc::printText("line", true);
  EXPECT_EQ(pc::cursorRow(), 10);
  EXPECT_EQ(page()[140 * 640], 6);
}

TEST(TextOutput, OutOfRangeArgumentsRaiseIllegalFunctionCallAndChangeNothing) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::locate(5, 7);
  struct Case {
    const char* what;
    void (*call)();
  } cases[] = {
      {"row 0", [] { pc::locate(0, 1); }},
      {"row 25 is allowed but 26 is not", [] { pc::locate(26, 1); }},
      {"column 81", [] { pc::locate(3, 81); }},
      {"window top above bottom", [] { pc::setTextWindow(5, 4); }},
      {"window past the last row", [] { pc::setTextWindow(1, 26); }},
      {"colour 16 in mode 9", [] { pc::setColor(16); }},
      {"background 64 in mode 9", [] { pc::setColor(15, 64); }},
      {"mode 5", [] { pc::setScreenMode(5); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Does not end the test, so the state below is still checked for a call that was accepted.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const pc::RuntimeError& error) {
      EXPECT_EQ(error.number, 5) << c.what;
    }
    EXPECT_EQ(pc::cursorRow(), 5) << c.what;
    EXPECT_EQ(pc::cursorColumn(), 7) << c.what;
    EXPECT_EQ(pc::displayState().windowBottom, 24) << c.what;
    EXPECT_EQ(pc::displayState().foreground, 15) << c.what;
    EXPECT_EQ(pc::currentScreenMode(), 9) << c.what;
  }
  // Row 25 is accepted although the window ends at row 24; an exception here would fail the test.
  pc::locate(25, 80);  // the screen's last row is always allowed
}

TEST(NumberText, SignCharacterAndNoTrailingBlank) {
  EXPECT_EQ(pc::numberText(0), " 0");
  EXPECT_EQ(pc::numberText(12), " 12");
  EXPECT_EQ(pc::numberText(-12), "-12");
}

// A field is as wide as its signs, comma included: "#########," holds ten characters, so 8,000,000
// gets one leading blank, while 123,456,789 needs eleven and is printed in full after a "%". A
// minus sign takes a place too. Values left over start the template again, as in "[1][2]", and
// output stops at the first field without a value, as in "a ".
TEST(FormattedOutput, Templates) {
  struct Case {
    std::string templ;
    std::vector<pc::UsingValue> values;
    std::string expected;
  } cases[] = {
      {"& ###########,",
       {"Total  NATO  Deaths  are ", 1234567},
       "Total  NATO  Deaths  are     1,234,567"},
      {"##", {0}, " 0"},
      {"##", {-5}, "-5"},
      {"#########,", {1000000000}, "%1,000,000,000"},
      {"& #########,", {"Paris          ", 8000000}, "Paris            8,000,000"},
      {"& #########,", {"Huge           ", 123456789}, "Huge            %123,456,789"},
      {"& #########,", {"Huger          ", 1234567890}, "Huger           %1,234,567,890"},
      {"& & & &  ########, &",
       {"Ottawa         ", "hit!       Contact at T +", "1:05", "!", 153615, "dead!             "},
       "Ottawa          hit!       Contact at T + 1:05 !    153,615 dead!             "},
      {"##    &         &       #########,",
       {1, "Recruit       ", "Anna", 5000},
       " 1    Recruit                Anna            5,000"},
      {"[#]", {1, 2}, "[1][2]"},
      {"a & b", {}, "a "},
      {"###", {-12345}, "%-12345"},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::formatUsing(c.templ, c.values), c.expected) << c.templ;
}

TEST(FormattedOutput, ATextInANumericFieldIsATypeMismatch) {
  try {
    pc::formatUsing("##", {"x"});
    FAIL();
  } catch (const pc::RuntimeError& error) {
    EXPECT_EQ(error.number, 13);
  }
}

}  // namespace
