
#include "host/common/screen_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "pc/draw.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "tests/support/fake_host.h"

namespace {

std::vector<std::string> screenLines() {
  std::vector<std::string> lines;
  std::istringstream in(visibleScreenText());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Paints one cell of the visible page by hand: the glyph's pixels in `ink`, the others in
// `paper`.
void paintCell(int row, int column, uint8_t code, uint8_t ink, uint8_t paper) {
  pc::DisplayState& display = pc::displayState();
  const pc::ModeInfo& mode = *display.mode;
  const uint8_t* glyph = pc::fontGlyph(mode.cellHeight, code);
  for (int r = 0; r < mode.cellHeight; ++r)
    for (int x = 0; x < mode.cellWidth; ++x) {
      const bool set = x < 8 && (glyph[r] >> (7 - x)) & 1;
      display.pages[display.visiblePage][((row - 1) * mode.cellHeight + r) * mode.width +
                                         (column - 1) * mode.cellWidth + x] = set ? ink : paper;
    }
}

class ScreenTextTest : public ::testing::Test {
 protected:
  FakeHost host;
};

TEST_F(ScreenTextTest, EmptyWithoutAMode) {
  EXPECT_EQ(visibleScreenText(), "");
}

TEST_F(ScreenTextTest, ReadsPrintedTextInTheGameModes) {
  for (const int mode : {8, 9}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    pc::setScreenMode(mode);
    pc::clearScreen();
    pc::setColor(14, 1);  // yellow on a blue background
    pc::locate(3, 5);
    pc::printText("Total  NATO  Deaths  are  1,234,567", true);
    pc::setColor(12);
    pc::locate(25, 69);  // ends on column 79: the last column would scroll
    pc::printText("Our of DATA", false);
    const std::vector<std::string> lines = screenLines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "    Total  NATO  Deaths  are  1,234,567");
    EXPECT_EQ(lines[24], std::string(68, ' ') + "Our of DATA");
    pc::setScreenMode(mode == 8 ? 9 : 8);
  }
}

TEST_F(ScreenTextTest, EveryCodeReadsBackAtEveryCellSize) {
  // Mode 3 has 9-pixel cells, 7, 9 and 12 the three cell heights.
  for (const int mode : {7, 9, 12, 3}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    pc::setScreenMode(mode);
    pc::setTextWindow();
    const int columns = pc::findMode(mode)->columns;
    for (int code = 0; code < 256; ++code) {
      pc::locate(1 + code / columns, 1 + code % columns);
      pc::printText(std::string(1, char(code)), false);
    }
    const std::vector<std::string> lines = screenLines();
    for (int code = 0; code < 256; ++code) {
      const std::string& line = lines[code / columns];
      const size_t column = code % columns;
      // A full block is one colour, like a blank; the blank codes read as spaces, and
      // code 10, a line end in the text, as '?'.
      const bool blank = code == 0 || code == ' ' || code == 0xFF || code == 0xDB;
      const int expected = blank ? ' ' : code == '\n' ? '?' : code;
      const char got = column < line.size() ? line[column] : ' ';
      EXPECT_EQ(uint8_t(got), expected) << "code " << code;
    }
  }
}

TEST_F(ScreenTextTest, TellsInverseGlyphsApartByTheBackground) {
  // Upper and lower half block, and the bullet and its inverse, are each other's negative.
  pc::setScreenMode(9);
  pc::printText("\xDF\xDC\x07\x08", false);
  EXPECT_EQ(screenLines()[0], "\xDF\xDC\x07\x08");
}

TEST_F(ScreenTextTest, ReadsTextInAnyTwoColours) {
  pc::setScreenMode(9);
  paintCell(1, 1, 'A', 14, 4);  // over a red box: the sparser colour is the ink
  paintCell(1, 2, 'B', 4, 14);  // the same the other way round
  paintCell(1, 3, 'C', 0, 7);   // reverse video: ink in index 0
  paintCell(1, 4, 0xDF, 0, 7);  // reverse upper half reads as the lower half
  paintCell(1, 5, ' ', 0, 5);   // a cell of one colour is a blank
  paintCell(1, 6, 'D', 15, 0);
  EXPECT_EQ(screenLines()[0], "ABC\xDC D");
}

TEST_F(ScreenTextTest, MarksCellsThatAreNoCharacter) {
  pc::setScreenMode(8);
  pc::locate(1, 1);
  pc::printText("ok", false);
  pc::plot(20, 3, 9);  // one stray pixel in the third cell
  pc::plot(28, 3, 9);  // and in the fourth, next to a glyph of three colours
  paintCell(1, 5, 'x', 14, 0);
  pc::plot(33, 4, 12);
  EXPECT_EQ(screenLines()[0], "ok???");
}

TEST_F(ScreenTextTest, ReadsTheVisiblePageOnly) {
  pc::setScreenMode(7);
  pc::setPages(1, 0);
  pc::printText("hidden", false);
  EXPECT_EQ(screenLines()[0], "");
  pc::setPages(1, 1);
  EXPECT_EQ(screenLines()[0], "hidden");
}

}  // namespace
