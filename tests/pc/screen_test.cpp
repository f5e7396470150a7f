/*
 * Checks how mode, colour, page and window calls change the shared state behind
 * pc::displayState(), reading single pixels back through pixelOf. Each test constructs its
 * FakeHost first and then selects a mode, since the page layout depends on the mode. Drawing and
 * cursor calls act on the active page, so the page test switches pages and then reads both.
 */
#include "pc/screen.h"

#include <gtest/gtest.h>

#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/state.h"
#include "pc/text.h"
#include "tests/support/fake_host.h"

namespace {

// Pages hold one byte per pixel, row by row, so in a 640-pixel-wide mode (10, 10) is byte 10 * 640
// + 10 = 6410. The width is that of the current mode, so select the mode first.
uint8_t pixelOf(int page, int x, int y) {
  return pc::displayState().pages[page][y * pc::displayState().mode->width + x];
}

TEST(ScreenMode, SettingTheSameModeAgainChangesNothing) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::setColor(14, 1);
  pc::plot(10, 10, 4);
  pc::locate(7, 9);
  pc::setScreenMode(9);
  EXPECT_EQ(pixelOf(0, 10, 10), 4);
  EXPECT_EQ(pc::displayState().background, 1);
  EXPECT_EQ(pc::cursorRow(), 7);
}

TEST(ScreenMode, ChangingModeClearsAndResetsEverything) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::setColor(14, 1);
  pc::setTextWindow(1, 10);
  pc::locate(7, 9);
  pc::setScreenMode(8);
  pc::plot(0, 0);  // the mode's default foreground
  EXPECT_EQ(pixelOf(0, 0, 0), 15);
  EXPECT_EQ(pixelOf(0, 10, 10), 0);
  EXPECT_EQ(pc::displayState().background, 0);
  EXPECT_EQ(pc::displayedColour(0), 0x000000u);
  EXPECT_EQ(pc::displayState().windowTop, 1);
  EXPECT_EQ(pc::displayState().windowBottom, 24);
  EXPECT_EQ(pc::cursorRow(), 1);
  EXPECT_EQ(pc::cursorColumn(), 1);
}

TEST(ScreenMode, BackgroundRecoloursEveryIndexZeroPixelAtOnce) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::plot(5, 5, 4);
  // Nothing is drawn between the colour changes, so index 0 has to follow the background setting
  // itself.
  pc::setColor(15, 1);
  EXPECT_EQ(pc::displayedColour(0), 0x0000AAu) << "EGA colour 1 is blue";
  EXPECT_EQ(pc::displayedColour(4), 0xAA0000u) << "other indices keep their colours";
  pc::setColor(15, 4);
  EXPECT_EQ(pc::displayedColour(0), 0xAA0000u) << "EGA colour 4 is red";
  pc::setColor(15, 0);
  EXPECT_EQ(pc::displayedColour(0), 0x000000u);
  pc::setScreenMode(8);
  pc::setColor(15, 4);
  EXPECT_EQ(pc::displayedColour(0), 0xAA0000u) << "in mode 8 backgrounds are palette colours";
}

TEST(ScreenMode, PagesKeepTheirContentsAndTheirOwnCursor) {
  FakeHost fake;
  // The active page comes before the visible one: this draws on page 0 while page 1 is shown.
  pc::setScreenMode(7, 0, 1);
  pc::plot(1, 1, 4);
  pc::locate(5, 3);
  pc::printText("AB", false);
  pc::setScreenMode(7, 1, 0);
  EXPECT_EQ(pc::displayState().visiblePage, 0);
  EXPECT_EQ(pc::cursorRow(), 1) << "page 1 has its own cursor";
  pc::plot(2, 2, 2);
  pc::locate(9, 9);
  pc::setPages(0, 1);
  EXPECT_EQ(pixelOf(0, 1, 1), 4);
  EXPECT_EQ(pixelOf(0, 2, 2), 0);
  EXPECT_EQ(pixelOf(1, 2, 2), 2);
  EXPECT_EQ(pc::cursorRow(), 5);
  // Column 3 plus the two characters of "AB"; moving page 1's cursor to (9, 9) left it alone.
  EXPECT_EQ(pc::cursorColumn(), 5);
}

TEST(ScreenMode, OnlyModeSevenHasASecondPage) {
  FakeHost fake;
  pc::setScreenMode(9);
  EXPECT_THROW(pc::setPages(1, 0), pc::RuntimeError);
  EXPECT_THROW(pc::setScreenMode(7, 2, 0), pc::RuntimeError);
}

TEST(ScreenMode, ClearScreenMovesTheCursorToTheWindowTop) {
  FakeHost fake;
  pc::setScreenMode(9);
  pc::setTextWindow(3, 10);
  pc::locate(8, 20);
  pc::fillBox(0, 0, 639, 349, 5);
  pc::clearScreen();
  EXPECT_EQ(pixelOf(0, 0, 0), 0) << "the whole page, not only the window";
  EXPECT_EQ(pixelOf(0, 639, 349), 0);
  EXPECT_EQ(pc::cursorRow(), 3);
  EXPECT_EQ(pc::cursorColumn(), 1);
}

}  // namespace
