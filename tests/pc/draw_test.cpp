/*
 * Tests the drawing calls by the pixels they leave on the active page. Each test makes its own
 * FakeHost and sets a screen mode before drawing, and the mode supplies the width and height by
 * which the helpers read the page. Shapes get colours of their own, so one shape can be measured
 * or probed while others are still on the page.
 */
#include "pc/draw.h"

#include <gtest/gtest.h>

#include <numbers>

#include "pc/errors.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "tests/support/fake_host.h"

namespace {

// The starting bounds lie outside the screen, so the first matching pixel replaces all four. With
// no match, count stays 0 and the bounds stay inverted.
struct Extent {
  int left = 10000, right = -1, top = 10000, bottom = -1, count = 0;
};

Extent extentOf(int colour) {
  Extent e;
  const pc::DisplayState& d = pc::displayState();
  for (int y = 0; y < d.mode->height; ++y)
    for (int x = 0; x < d.mode->width; ++x)
      if (d.pages[d.activePage][y * d.mode->width + x] == colour) {
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        e.count++;
      }
  return e;
}

uint8_t at(int x, int y) {
  const pc::DisplayState& d = pc::displayState();
  return d.pages[d.activePage][y * d.mode->width + x];
}

TEST(Circle, SizeFollowsTheModesAspect) {
  // Width is 2 * radius + 1, and height shrinks with the mode's pixel shape. In mode 9, 640 x 350
  // on a 4:3 screen gives 100 * (4/3) * (350/640) = 72.9, so 73 rows each way and 147 in all.
  struct Case {
    int mode, radius, width, height;
  } cases[] = {{9, 100, 201, 147}, {8, 50, 101, 43}, {7, 40, 81, 67}, {12, 30, 61, 61}};
  for (const Case& c : cases) {
    FakeHost fake;
    pc::setScreenMode(c.mode);
    pc::drawCircle(160, 100, c.radius, 4);
    Extent e = extentOf(4);
    EXPECT_EQ(e.right - e.left + 1, c.width) << "mode " << c.mode;
    EXPECT_EQ(e.bottom - e.top + 1, c.height) << "mode " << c.mode;
    EXPECT_EQ(pc::displayState().graphicsX, 160);
  }
}

TEST(Circle, ArcsRunCounterClockwiseAndMayPassThroughZero) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::drawCircle(319, 225, 100, 15, 0, std::numbers::pi);  // the upper half
  Extent upper = extentOf(15);
  EXPECT_LE(upper.bottom, 225);
  EXPECT_EQ(upper.top, 225 - 73);
  pc::setScreenMode(8);
  pc::setScreenMode(9);
  // The start angle is greater than the end, so the arc passes through zero. Both ends lie about
  // 0.196 radians below the horizontal, roughly 14 rows at a vertical radius of 73, hence the
  // limit of 20.
  pc::drawCircle(319, 225, 100, 14, 6.08623, 3.33761);  // a dome open below
  Extent dome = extentOf(14);
  EXPECT_EQ(dome.top, 225 - 73);
  EXPECT_GT(dome.bottom, 225) << "the ends dip just below the horizontal";
  EXPECT_LT(dome.bottom, 225 + 20);
  EXPECT_EQ(at(319, 225 + 73), 0) << "the bottom of the ellipse is not drawn";
}

TEST(Circle, NegativeRadiusIsRefused) {
  FakeHost fake;
  pc::setScreenMode(9);
  EXPECT_THROW(pc::drawCircle(10, 10, -1, 4), pc::RuntimeError);
}

TEST(FloodFill, FillsUpToTheBorderAndTheScreenEdge) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::drawCircle(100, 100, 20, 14);
  pc::plot(100, 100, 3);  // a pixel of another colour inside is painted over
  pc::floodFill(100, 100, 9, 14);
  EXPECT_EQ(at(100, 100), 9);
  EXPECT_EQ(at(100 + 20, 100), 14) << "the border is kept";
  EXPECT_EQ(at(100 + 22, 100), 0) << "nothing outside";
  // This fill starts outside the circle, so it must reach the far corners yet leave the 9 inside
  // the border alone.
  pc::floodFill(300, 300, 5, 14);
  EXPECT_EQ(at(0, 0), 5);
  EXPECT_EQ(at(639, 349), 5);
  EXPECT_EQ(at(100, 100), 9);
  pc::floodFill(120, 100, 2, 14);
  EXPECT_EQ(at(120, 100), 14) << "starting on the border paints nothing";
}

TEST(FloodFill, BorderMinusOneMeansThePaintColour) {
  FakeHost fake;
  pc::setScreenMode(7);
  pc::setColor(4);
  pc::drawCircle(50, 50, 10, -1);
  // Border -1 resolves to paint colour 4, which is also the circle's colour; with any other border
  // the fill would leak out to (0, 0).
  pc::floodFill(50, 50, 4, -1);
  EXPECT_EQ(at(50, 50), 4);
  EXPECT_EQ(at(0, 0), 0);
}

TEST(DrawMacro, RelativeMovesDrawFromTheGraphicsCursor) {
  FakeHost fake;
  pc::setScreenMode(7);
  pc::setColor(4);
  pc::plot(42, 31);
  // The six moves add up to zero, which brings the cursor back to (42, 31). The rightmost point is
  // 42 + 15 + 63 + 15 = 135.
  for (const char* move :
       {"M +15, -8", "M +63, 0", "M +15, +8", "M -15, +8", "M -63, 0", "M -15, -8"})
    pc::drawMacro(move);
  EXPECT_EQ(pc::displayState().graphicsX, 42);
  EXPECT_EQ(pc::displayState().graphicsY, 31);
  Extent e = extentOf(4);
  EXPECT_EQ(e.left, 42);
  EXPECT_EQ(e.right, 42 + 93);
  EXPECT_EQ(e.top, 31 - 8);
  EXPECT_EQ(e.bottom, 31 + 8);
  EXPECT_THROW(pc::drawMacro("X 3"), pc::RuntimeError);
}

TEST(Blocks, SaveAndPutWithEveryAction) {
  // The actions work on four-bit colours: preset inverts 9 (1001) to 6 (0110), and xorBits turns
  // 12 (1100) and 6 (0110) into 10 (1010).
  struct Case {
    pc::PutAction action;
    uint8_t saved, screen, expected;
  } cases[] = {
      {pc::PutAction::pset, 9, 6, 9},      {pc::PutAction::preset, 9, 6, 6},
      {pc::PutAction::orBits, 9, 6, 15},   {pc::PutAction::andBits, 12, 6, 4},
      {pc::PutAction::xorBits, 12, 6, 10},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    pc::setScreenMode(8);
    pc::fillBox(0, 0, 127, 7, c.saved);
    pc::ScreenBlock block = pc::saveBlock(0, 0, 127, 7);
    EXPECT_EQ(block.width, 128);
    EXPECT_EQ(block.height, 8);
    pc::fillBox(200, 100, 327, 107, c.screen);
    pc::putBlock(200, 100, block, c.action);
    EXPECT_EQ(at(200, 100), c.expected);
    EXPECT_EQ(at(327, 107), c.expected);
    EXPECT_EQ(at(328, 107), 0);
  }
}

TEST(Blocks, BlocksPartlyOffTheScreenAreClipped) {
  FakeHost fake;
  pc::setScreenMode(8);
  pc::fillBox(600, 0, 639, 10, 5);
  pc::fillBox(0, 0, 5, 5, 9);
  // Off the screen a block holds colour 0; it keeps the size asked for.
  pc::ScreenBlock right = pc::saveBlock(600, 0, 650, 10);
  ASSERT_EQ(right.width, 51);
  ASSERT_EQ(right.height, 11);
  // Columns 600 to 639 fill block indexes 0 to 39; index 40 would be screen column 640, past the
  // edge.
  EXPECT_EQ(right.pixels[39], 5);
  EXPECT_EQ(right.pixels[40], 0);
  pc::ScreenBlock corner = pc::saveBlock(-10, -5, 5, 5);
  ASSERT_EQ(corner.width, 16);
  EXPECT_EQ(corner.pixels[5 * 16 + 10], 9) << "pixel (0, 0)";
  // Put back partly outside: only what lands on the screen is drawn.
  pc::putBlock(620, 195, right, pc::PutAction::pset);
  EXPECT_EQ(at(620, 195), 5);
  EXPECT_EQ(at(639, 199), 5);
  EXPECT_EQ(at(619, 195), 0);
  // Clearing the corner first proves that the 9s read next come from putBlock.
  pc::fillBox(0, 0, 5, 5, 0);
  pc::putBlock(-10, -5, corner, pc::PutAction::pset);
  EXPECT_EQ(at(0, 0), 9);
  EXPECT_EQ(at(5, 5), 9);
  pc::putBlock(700, 300, corner, pc::PutAction::pset);  // wholly outside: nothing
  try {
    // About two million pixels a side makes some 4e12 pixels, more than a 32-bit count can hold,
    // so the size has to be refused rather than wrapped.
    pc::saveBlock(-1e6, -1e6, 1e6, 1e6);
    ADD_FAILURE() << "a block too large for memory was saved";
  } catch (const pc::RuntimeError& error) {
    EXPECT_EQ(error.number, pc::errOutOfMemory);
  }
  // The block claims 2 x 2 pixels but carries none, so it must be rejected before its pixels are
  // read.
  EXPECT_THROW(pc::putBlock(0, 0, pc::ScreenBlock{2, 2, {}}, pc::PutAction::pset),
               pc::RuntimeError);
}

TEST(Lines, EndPointsIncludedAndClipped) {
  FakeHost fake;
  pc::setScreenMode(7);
  pc::drawLine(-10, 5, 400, 5, 2);
  EXPECT_EQ(extentOf(2).count, 320);
  pc::drawLine(3, 10, 3, 12, 4);
  EXPECT_EQ(extentOf(4).count, 3);
  pc::drawLine(0, 479, 639, 479, 1);  // wholly below the screen
  EXPECT_EQ(extentOf(1).count, 0);
  // The corners are given in reverse order; columns 5 to 10 by rows 15 to 20 make 6 * 6 = 36
  // pixels.
  pc::fillBox(10, 20, 5, 15, 6);
  EXPECT_EQ(extentOf(6).count, 36);
  pc::plot(100.5, 50.5, 7);  // halves go to the even pixel
  EXPECT_EQ(at(100, 50), 7);
}

}  // namespace
