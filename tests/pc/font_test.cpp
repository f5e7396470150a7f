
/*
 * Checks the built-in character shapes at each of the three cell heights, 8, 14 and 16. A glyph is
 * one byte per pixel row from the top down, and the tests compare whole glyphs or single rows
 * instead of fixed pictures, so shapes may be redrawn as long as these relations hold. The
 * parameterized tests run once per height, and a last test covers heights that do not exist.
 */
#include "pc/font.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Copies the rows out of the font, which hands back a bare pointer with no length. The height
// passed in is what bounds the read.
std::vector<uint8_t> glyph(int height, uint8_t code) {
  const uint8_t* rows = pc::fontGlyph(height, code);
  return std::vector<uint8_t>(rows, rows + height);
}

bool isBlank(const std::vector<uint8_t>& rows) {
  for (const uint8_t row : rows)
    if (row != 0) return false;
  return true;
}

// The lowest row with a set pixel, or -1.
int lowestRow(const std::vector<uint8_t>& rows) {
  // The size is made an int because an unsigned counter could never fall below 0 and end the loop.
  for (int r = int(rows.size()) - 1; r >= 0; --r)
    if (rows[r]) return r;
  return -1;
}

class FontTest : public ::testing::TestWithParam<int> {};

TEST_P(FontTest, BlanksAndTheFullBlock) {
  const int height = GetParam();
  for (const uint8_t code : {0x00, 0x20, 0xFF}) EXPECT_TRUE(isBlank(glyph(height, code))) << code;
  EXPECT_EQ(glyph(height, 0xDB), std::vector<uint8_t>(height, 0xFF));
  // Half blocks split the cell exactly.
  std::vector<uint8_t> left(height, 0xF0), right(height, 0x0F);
  EXPECT_EQ(glyph(height, 0xDD), left);
  EXPECT_EQ(glyph(height, 0xDE), right);
}

TEST_P(FontTest, EveryOtherCodeHasAGlyphOfItsOwn) {
  const int height = GetParam();
  std::set<std::string> seen;  // glyph rows as bytes
  // The counter is an int since a uint8_t would wrap from 255 to 0 and loop for ever.
  for (int code = 0; code < 256; ++code) {
    if (code == 0x00 || code == 0x20 || code == 0xFF) continue;
    const std::vector<uint8_t> rows = glyph(height, uint8_t(code));
    EXPECT_FALSE(isBlank(rows)) << "code " << code;
    // The insertion reports false when the same rows are already in the set, which means two codes
    // look alike at this height.
    EXPECT_TRUE(seen.insert(std::string(rows.begin(), rows.end())).second)
        << "code " << code << " repeats another glyph";
  }
}

TEST_P(FontTest, LineDrawingRunsToTheCellEdges) {
  const int height = GetParam();
  const std::vector<uint8_t> vertical = glyph(height, 0xB3);  // │
  EXPECT_NE(vertical[0], 0);
  // Every row equals the first, so the line has no gap where one cell meets the next above or
  // below.
  EXPECT_EQ(vertical, std::vector<uint8_t>(height, vertical[0]));
  const std::vector<uint8_t> horizontal = glyph(height, 0xC4);  // ─
  int fullRows = 0;
  // Each comparison adds 1 for a row set across all eight pixels, which joins the cells to the
  // left and right.
  for (const uint8_t row : horizontal) fullRows += row == 0xFF;
  EXPECT_GE(fullRows, 1);
  const std::vector<uint8_t> cross = glyph(height, 0xC5);  // ┼ is both lines at once
  for (int r = 0; r < height; ++r) EXPECT_EQ(cross[r], vertical[r] | horizontal[r]) << r;
  const std::vector<uint8_t> doubleVertical = glyph(height, 0xBA);  // ║
  EXPECT_EQ(doubleVertical, std::vector<uint8_t>(height, doubleVertical[0]));
  EXPECT_NE(doubleVertical[0], vertical[0]);
}

TEST_P(FontTest, LettersHaveTheirShapes) {
  const int height = GetParam();
  const std::vector<uint8_t> a = glyph(height, 'a'), g = glyph(height, 'g'), p = glyph(height, 'p');
  EXPECT_GT(lowestRow(g), lowestRow(a)) << "g has a descender";
  EXPECT_GT(lowestRow(p), lowestRow(a)) << "p has a descender";
  EXPECT_GT(lowestRow(glyph(height, '_')), lowestRow(glyph(height, '-')));
  EXPECT_NE(glyph(height, 'A'), glyph(height, 'a'));
  // Bit 7 is the leftmost pixel: the stem of 'L' stands at the left, that of 'J' at the
  // right.
  const std::vector<uint8_t> l = glyph(height, 'L');
  // Stops above the foot of the L, which does reach to the right. With the lowest row at 10, rows
  // 0 to 7 are checked.
  for (int r = 0; r < lowestRow(l) - 2; ++r) EXPECT_EQ(l[r] & 0x0F, 0) << r;
  // Blank rows would pass the loop above, so the last row it checked must also have a pixel in the
  // left half.
  EXPECT_GT(l[lowestRow(l) - 3] & 0xF0, 0);
  const std::vector<uint8_t> j = glyph(height, 'J');
  EXPECT_GT(j[lowestRow(j) - 2] & 0x0F, 0);
  // '1' differs from 'l' and 'I', '0' from 'O'.
  EXPECT_NE(glyph(height, '1'), glyph(height, 'l'));
  EXPECT_NE(glyph(height, '0'), glyph(height, 'O'));
}

// Without this list of heights the parameterized tests would have nothing to run on.
INSTANTIATE_TEST_SUITE_P(CellHeights, FontTest, ::testing::Values(8, 14, 16));

TEST(Font, OnlyTheThreeCellHeightsExist) {
  EXPECT_THROW(pc::fontGlyph(9, 'A'), std::invalid_argument);
  EXPECT_THROW(pc::fontGlyph(0, 'A'), std::invalid_argument);
}

}  // namespace
