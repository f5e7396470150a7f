#include <gtest/gtest.h>

#include <numbers>

#include "display/runtime_error.h"
#include "display/services.h"
#include "tests/display/fake_host.h"

namespace {

struct Extent {
  int left = 10000, right = -1, top = 10000, bottom = -1, count = 0;
};

Extent extentOf(int colour) {
  Extent e;
  const DisplayState& d = displayState();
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
  const DisplayState& d = displayState();
  return d.pages[d.activePage][y * d.mode->width + x];
}

TEST(Circle, SizeFollowsTheModesAspect) {
  struct Case {
    int mode, radius, width, height;
  } cases[] = {{9, 100, 201, 147}, {8, 50, 101, 43}, {7, 40, 81, 67}, {12, 30, 61, 61}};
  for (const Case& c : cases) {
    FakeHost fake;
    setScreenMode(c.mode);
    drawCircle(160, 100, c.radius, 4);
    Extent e = extentOf(4);
    EXPECT_EQ(e.right - e.left + 1, c.width) << "mode " << c.mode;
    EXPECT_EQ(e.bottom - e.top + 1, c.height) << "mode " << c.mode;
    EXPECT_EQ(displayState().graphicsX, 160);
  }
}

TEST(Circle, ArcsRunCounterClockwiseAndMayPassThroughZero) {
  FakeHost fake;
  setScreenMode(9);
  drawCircle(319, 225, 100, 15, 0, std::numbers::pi);  // the upper half
  Extent upper = extentOf(15);
  EXPECT_LE(upper.bottom, 225);
  EXPECT_EQ(upper.top, 225 - 73);
  setScreenMode(8);
  setScreenMode(9);
  drawCircle(319, 225, 100, 14, 6.08623, 3.33761);  // a dome open below
  Extent dome = extentOf(14);
  EXPECT_EQ(dome.top, 225 - 73);
  EXPECT_GT(dome.bottom, 225) << "the ends dip just below the horizontal";
  EXPECT_LT(dome.bottom, 225 + 20);
  EXPECT_EQ(at(319, 225 + 73), 0) << "the bottom of the ellipse is not drawn";
}

TEST(Circle, NegativeRadiusIsRefused) {
  FakeHost fake;
  setScreenMode(9);
  EXPECT_THROW(drawCircle(10, 10, -1, 4), RuntimeError);
}

TEST(FloodFill, FillsUpToTheBorderAndTheScreenEdge) {
  FakeHost fake;
  setScreenMode(9);
  drawCircle(100, 100, 20, 14);
  plot(100, 100, 3);  // a pixel of another colour inside is painted over
  floodFill(100, 100, 9, 14);
  EXPECT_EQ(at(100, 100), 9);
  EXPECT_EQ(at(100 + 20, 100), 14) << "the border is kept";
  EXPECT_EQ(at(100 + 22, 100), 0) << "nothing outside";
  floodFill(300, 300, 5, 14);
  EXPECT_EQ(at(0, 0), 5);
  EXPECT_EQ(at(639, 349), 5);
  EXPECT_EQ(at(100, 100), 9);
  floodFill(120, 100, 2, 14);
  EXPECT_EQ(at(120, 100), 14) << "starting on the border paints nothing";
}

TEST(FloodFill, BorderMinusOneMeansThePaintColour) {
  FakeHost fake;
  setScreenMode(7);
  setColor(4);
  drawCircle(50, 50, 10, -1);
  floodFill(50, 50, 4, -1);
  EXPECT_EQ(at(50, 50), 4);
  EXPECT_EQ(at(0, 0), 0);
}

TEST(DrawMacro, RelativeMovesDrawFromTheGraphicsCursor) {
  FakeHost fake;
  setScreenMode(7);
  setColor(4);
  plot(42, 31);
  for (const char* move : {"M +15, -8", "M +63, 0", "M +15, +8", "M -15, +8", "M -63, 0", "M -15, -8"})
    drawMacro(move);
  EXPECT_EQ(displayState().graphicsX, 42);
  EXPECT_EQ(displayState().graphicsY, 31);
  Extent e = extentOf(4);
  EXPECT_EQ(e.left, 42);
  EXPECT_EQ(e.right, 42 + 93);
  EXPECT_EQ(e.top, 31 - 8);
  EXPECT_EQ(e.bottom, 31 + 8);
  EXPECT_THROW(drawMacro("X 3"), RuntimeError);
}

TEST(Blocks, SaveAndPutWithEveryAction) {
  struct Case {
    PutAction action;
    uint8_t saved, screen, expected;
  } cases[] = {
      {PutAction::pset, 9, 6, 9},     {PutAction::preset, 9, 6, 6},
      {PutAction::orBits, 9, 6, 15},  {PutAction::andBits, 12, 6, 4},
      {PutAction::xorBits, 12, 6, 10},
  };
  for (const Case& c : cases) {
    FakeHost fake;
    setScreenMode(8);
    fillBox(0, 0, 127, 7, c.saved);
    ScreenBlock block = saveBlock(0, 0, 127, 7);
    EXPECT_EQ(block.width, 128);
    EXPECT_EQ(block.height, 8);
    fillBox(200, 100, 327, 107, c.screen);
    putBlock(200, 100, block, c.action);
    EXPECT_EQ(at(200, 100), c.expected);
    EXPECT_EQ(at(327, 107), c.expected);
    EXPECT_EQ(at(328, 107), 0);
  }
}

TEST(Blocks, BlocksPartlyOffTheScreenAreClipped) {
  FakeHost fake;
  setScreenMode(8);
  fillBox(600, 0, 639, 10, 5);
  fillBox(0, 0, 5, 5, 9);
  // Off the screen a block holds colour 0; it keeps the size asked for.
  ScreenBlock right = saveBlock(600, 0, 650, 10);
  ASSERT_EQ(right.width, 51);
  ASSERT_EQ(right.height, 11);
  EXPECT_EQ(right.pixels[39], 5);
  EXPECT_EQ(right.pixels[40], 0);
  ScreenBlock corner = saveBlock(-10, -5, 5, 5);
  ASSERT_EQ(corner.width, 16);
  EXPECT_EQ(corner.pixels[5 * 16 + 10], 9) << "pixel (0, 0)";
  // Put back partly outside: only what lands on the screen is drawn.
  putBlock(620, 195, right, PutAction::pset);
  EXPECT_EQ(at(620, 195), 5);
  EXPECT_EQ(at(639, 199), 5);
  EXPECT_EQ(at(619, 195), 0);
  fillBox(0, 0, 5, 5, 0);
  putBlock(-10, -5, corner, PutAction::pset);
  EXPECT_EQ(at(0, 0), 9);
  EXPECT_EQ(at(5, 5), 9);
  putBlock(700, 300, corner, PutAction::pset);  // wholly outside: nothing
  try {
    saveBlock(-1e6, -1e6, 1e6, 1e6);
    ADD_FAILURE() << "a block too large for memory was saved";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number, errOutOfMemory);
  }
  EXPECT_THROW(putBlock(0, 0, ScreenBlock{2, 2, {}}, PutAction::pset), RuntimeError);
}

TEST(Lines, EndPointsIncludedAndClipped) {
  FakeHost fake;
  setScreenMode(7);
  drawLine(-10, 5, 400, 5, 2);
  EXPECT_EQ(extentOf(2).count, 320);
  drawLine(3, 10, 3, 12, 4);
  EXPECT_EQ(extentOf(4).count, 3);
  drawLine(0, 479, 639, 479, 1);  // wholly below the screen
  EXPECT_EQ(extentOf(1).count, 0);
  fillBox(10, 20, 5, 15, 6);
  EXPECT_EQ(extentOf(6).count, 36);
  plot(100.5, 50.5, 7);  // halves go to the even pixel
  EXPECT_EQ(at(100, 50), 7);
}

}  // namespace
