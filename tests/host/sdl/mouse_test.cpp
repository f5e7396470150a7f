#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/sdl/letterbox.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

TEST(Letterbox, CentresTheLargest4To3RectangleThatLeavesTheBarBelowFree) {
  struct Case {
    int width, height, bar;
    Viewport expected;
  } cases[] = {
      {640, 480, 0, {0, 0, 640, 480}},    {1000, 600, 0, {100, 0, 800, 600}},
      {800, 900, 0, {0, 150, 800, 600}},  {1921, 1080, 0, {240, 0, 1440, 1080}},
      {641, 481, 0, {0, 0, 641, 481}},    {0, 480, 0, {0, 0, 0, 0}},
      {1024, 768, 30, {20, 0, 984, 738}},  // smaller, with the bar under it
      {800, 900, 30, {0, 150, 800, 600}},  // the bar fits below as it was
      {800, 640, 30, {0, 10, 800, 600}},   // raised just enough
      {800, 620, 30, {6, 0, 787, 590}},   {320, 10, 30, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Viewport v = letterbox(c.width, c.height, c.bar);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " bar " +
                 std::to_string(c.bar));
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
  }
}

class SdlMouse : public SdlHostTest {
 protected:
  // A 1000 x 600 window without the help shows the screen in 800 x 600 between bars 100
  // pixels wide.
  void SetUp() override {
    SdlHostTest::SetUp();
    closeHost();
    pc::resetPcState();
    SdlHost::Config plain;
    plain.help = false;
    host = std::make_unique<SdlHost>(plain);
    pc::installHost(host.get());
    SDL_SetWindowSize(host->window().sdlWindow(), 1000, 600);
  }
  void move(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = host->window().windowId();
    event.motion.x = x;
    event.motion.y = y;
    send(event);
  }
  void button(int x, int y, bool down, uint8_t which = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = host->window().windowId();
    event.button.button = which;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    send(event);
  }
};

// Positions round down. In mode 8, window (899, 599) is (799, 599) in the picture, and 799 * 640 /
// 800 = 639.2 and 599 * 200 / 600 = 199.7 give (639, 199).
TEST_F(SdlMouse, PointerInPixelsOfTheModeThroughTheScaling) {
  struct Case {
    int mode, windowX, windowY, x, y;
  } cases[] = {
      {8, 500, 300, 320, 100},  // the centre of 640 x 200
      {8, 100, 0, 0, 0},        // the top left pixel
      {8, 101, 2, 0, 0},        // one pixel of the mode covers 1.25 x 3 of the window
      {8, 899, 599, 639, 199},  // the bottom right pixel
      {8, 40, 300, 0, 100},     // on the left bar: held to the edge
      {8, 990, 300, 639, 100},  // on the right bar
      {9, 500, 300, 320, 175},  // 640 x 350
      {9, 899, 599, 639, 349}, {7, 500, 300, 160, 100},  // 320 x 200
      {7, 104, 3, 1, 1},
  };
  for (const Case& c : cases) {
    // The mode comes before the move, whose mapping depends on the mode's size.
    pc::setScreenMode(c.mode);
    move(c.windowX, c.windowY);
    EXPECT_EQ(pc::mouseState().x, c.x)
        << "mode " << c.mode << " at " << c.windowX << "," << c.windowY;
    EXPECT_EQ(pc::mouseState().y, c.y)
        << "mode " << c.mode << " at " << c.windowX << "," << c.windowY;
  }
}

// The last release, at (580, 360), maps to (480 * 0.8, 360 / 3) = (384, 120).
TEST_F(SdlMouse, LeftReleasesAreCountedWithThePositionOfTheLast) {
  pc::setScreenMode(8);
  button(200, 60, true);
  button(200, 60, false);
  button(580, 360, true, SDL_BUTTON_RIGHT);
  button(580, 360, false, SDL_BUTTON_RIGHT);  // the right button counts no release
  button(580, 360, true);
  EXPECT_TRUE(pc::mouseState().left);
  button(580, 360, false);
  EXPECT_FALSE(pc::mouseState().left);
  EXPECT_EQ(pc::mouseState().leftReleases, 2);
  EXPECT_EQ(pc::mouseState().lastReleaseX, 384);
  EXPECT_EQ(pc::mouseState().lastReleaseY, 120);
}

// No motion event follows the mode change. The same window row gives 450 * 200 / 600 = 150 in mode
// 8 and 450 * 350 / 600 = 262.5, so 262, in mode 9; both modes are 640 wide, so x stays.
TEST_F(SdlMouse, AModeChangeMapsThePointerAnew) {
  pc::setScreenMode(8);
  move(500, 450);
  EXPECT_EQ(pc::mouseState().y, 150);
  pc::setScreenMode(9);
  host->waitRetrace();  // the next frame looks at the pointer again
  EXPECT_EQ(pc::mouseState().x, 320);
  EXPECT_EQ(pc::mouseState().y, 262);
}

TEST_F(SdlMouse, TheSystemPointerFollowsTheGamesPointer) {
  pc::mouseState().pointerShown = true;
  host->waitRetrace();
  // SDL_QUERY reads the cursor's state without changing it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  pc::mouseState().pointerShown = false;
  host->waitRetrace();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

}  // namespace
