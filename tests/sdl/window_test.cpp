/*
 * Tests the real SDL window: its opening size, when drawing reaches the screen, and what closing
 * it does. Drawing only marks a frame as needed; a later host call shows it once it is due.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "display/services.h"
#include "tests/sdl/sdl_fixture.h"

namespace {

using SdlWindow = SdlHostTest;

TEST_F(SdlWindow, OpensAt4To3WithinTheDesktop) {
  SDL_Rect desktop;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0);
  int width = 0, height = 0;
  SDL_GetWindowSize(host->window().sdlWindow(), &width, &height);
  // Whole pixels rarely give exactly 4:3, hence the tolerance: 1067 by 800 is 1.33375.
  EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.01);
  EXPECT_LE(width, desktop.w);
  EXPECT_LE(height, desktop.h);
  EXPECT_GE(height, desktop.h / 2);
  EXPECT_TRUE(SDL_GetWindowFlags(host->window().sdlWindow()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(SdlWindow, DrawingIsShownByTheNextFrameWithoutARedrawPerCall) {
  setScreenMode(9);
  host->waitRetrace();
  EXPECT_FALSE(host->window().needsFrame());
  plot(10, 10, 14);
  EXPECT_TRUE(host->window().needsFrame());
  // A frame is due a refresh period after the last one; polling before then only
  // takes events.
  host->service(host->monotonicSeconds(), false);
  // Longer than two frames at 60 Hz, so the ordinary timer call below finds one due.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  timerSeconds();
  EXPECT_FALSE(host->window().needsFrame());
}

// Exit code 3 is reached only if the close event did not end the program; the test wants 0.
TEST(SdlWindowDeathTest, ClosingTheWindowEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlHost host;
        installHost(&host);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = host.window().windowId();
        SDL_PushEvent(&event);
        host.service(host.monotonicSeconds() + 10, true);
        std::exit(3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
