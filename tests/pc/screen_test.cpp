#include <gtest/gtest.h>

#include "display/runtime_error.h"
#include "display/services.h"
#include "tests/display/fake_host.h"

namespace {

uint8_t pixelOf(int page, int x, int y) {
  return displayState().pages[page][y * displayState().mode->width + x];
}

TEST(ScreenMode, SettingTheSameModeAgainChangesNothing) {
  FakeHost fake;
  setScreenMode(9);
  setColor(14, 1);
  plot(10, 10, 4);
  locate(7, 9);
  setScreenMode(9);
  EXPECT_EQ(pixelOf(0, 10, 10), 4);
  EXPECT_EQ(displayState().background, 1);
  EXPECT_EQ(cursorRow(), 7);
}

TEST(ScreenMode, ChangingModeClearsAndResetsEverything) {
  FakeHost fake;
  setScreenMode(9);
  setColor(14, 1);
  setTextWindow(1, 10);
  locate(7, 9);
  setScreenMode(8);
  plot(0, 0);  // the mode's default foreground
  EXPECT_EQ(pixelOf(0, 0, 0), 15);
  EXPECT_EQ(pixelOf(0, 10, 10), 0);
  EXPECT_EQ(displayState().background, 0);
  EXPECT_EQ(displayedColour(0), 0x000000u);
  EXPECT_EQ(displayState().windowTop, 1);
  EXPECT_EQ(displayState().windowBottom, 24);
  EXPECT_EQ(cursorRow(), 1);
  EXPECT_EQ(cursorColumn(), 1);
}

TEST(ScreenMode, BackgroundRecoloursEveryIndexZeroPixelAtOnce) {
  FakeHost fake;
  setScreenMode(9);
  plot(5, 5, 4);
  setColor(15, 1);
  EXPECT_EQ(displayedColour(0), 0x0000AAu) << "EGA colour 1 is blue";
  EXPECT_EQ(displayedColour(4), 0xAA0000u) << "other indices keep their colours";
  setColor(15, 4);
  EXPECT_EQ(displayedColour(0), 0xAA0000u) << "EGA colour 4 is red";
  setColor(15, 0);
  EXPECT_EQ(displayedColour(0), 0x000000u);
  setScreenMode(8);
  setColor(15, 4);
  EXPECT_EQ(displayedColour(0), 0xAA0000u) << "in mode 8 backgrounds are palette colours";
}

TEST(ScreenMode, PagesKeepTheirContentsAndTheirOwnCursor) {
  FakeHost fake;
  setScreenMode(7, 0, 1);
  plot(1, 1, 4);
  locate(5, 3);
  printText("AB", false);
  setScreenMode(7, 1, 0);
  EXPECT_EQ(displayState().visiblePage, 0);
  EXPECT_EQ(cursorRow(), 1) << "page 1 has its own cursor";
  plot(2, 2, 2);
  locate(9, 9);
  setPages(0, 1);
  EXPECT_EQ(pixelOf(0, 1, 1), 4);
  EXPECT_EQ(pixelOf(0, 2, 2), 0);
  EXPECT_EQ(pixelOf(1, 2, 2), 2);
  EXPECT_EQ(cursorRow(), 5);
  EXPECT_EQ(cursorColumn(), 5);
}

TEST(ScreenMode, OnlyModeSevenHasASecondPage) {
  FakeHost fake;
  setScreenMode(9);
  EXPECT_THROW(setPages(1, 0), RuntimeError);
  EXPECT_THROW(setScreenMode(7, 2, 0), RuntimeError);
}

TEST(ScreenMode, ClearScreenMovesTheCursorToTheWindowTop) {
  FakeHost fake;
  setScreenMode(9);
  setTextWindow(3, 10);
  locate(8, 20);
  fillBox(0, 0, 639, 349, 5);
  clearScreen();
  EXPECT_EQ(pixelOf(0, 0, 0), 0) << "the whole page, not only the window";
  EXPECT_EQ(pixelOf(0, 639, 349), 0);
  EXPECT_EQ(cursorRow(), 3);
  EXPECT_EQ(cursorColumn(), 1);
}

}  // namespace
