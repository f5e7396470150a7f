#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/letterbox.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "shell/error_box.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

using SdlWindow = SdlHostTest;

TEST_F(SdlWindow, OpensAt4To3WithinTheDesktop) {
  SDL_Rect desktop;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0);
  int width = 0, height = 0;
  SDL_GetWindowSize(host->window().sdlWindow(), &width, &height);
  EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.01);
  EXPECT_LE(width, desktop.w);
  EXPECT_LE(height, desktop.h);
  EXPECT_GE(height, desktop.h / 2);
  EXPECT_TRUE(SDL_GetWindowFlags(host->window().sdlWindow()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(SdlWindow, DrawingIsShownByTheNextFrameWithoutARedrawPerCall) {
  pc::setScreenMode(9);
  host->waitRetrace();
  EXPECT_FALSE(host->window().needsFrame());
  pc::plot(10, 10, 14);
  EXPECT_TRUE(host->window().needsFrame());
  // A frame is due a refresh period after the last one; polling before then only
  // takes events.
  host->service(host->monotonicSeconds(), false);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  pc::timerSeconds();
  EXPECT_FALSE(host->window().needsFrame());
}

TEST_F(SdlWindow, WaitingForTheRetraceKeepsToTheRefreshRate) {
  pc::setScreenMode(7);
  host->waitRetrace();
  double start = host->monotonicSeconds();
  for (int i = 0; i < 30; ++i) {
    pc::plot(i, i, 15);
    host->waitRetrace();
    EXPECT_FALSE(host->window().needsFrame()) << "retrace " << i;
  }
  EXPECT_NEAR(host->monotonicSeconds() - start, 30 / host->window().refreshRate(), 0.08);
}

// A clock that moves on a fixed step at every read, so that a frame falls due at every
// point of the host's wait in turn, between any two of its reads of the clock.
class SteppingClockHost : public SdlHost {
 public:
  double monotonicSeconds() override { return now += step; }
  double step = 0.0;

 private:
  double now = 0.0;
};

TEST_F(SdlWindow, WaitingForTheRetraceEndsWithAFrameWhereverTheFrameFallsDue) {
  closeHost();
  pc::resetPcState();
  auto stepping = std::make_unique<SteppingClockHost>();
  // Not a simple fraction of the frame period: the frame falls due at another of the
  // wait's reads each time.
  stepping->step = 0.29 / stepping->window().refreshRate();
  host = std::move(stepping);
  pc::installHost(host.get());
  pc::setScreenMode(7);
  host->waitRetrace();
  for (int i = 0; i < 20; ++i) {
    pc::plot(i, i, 15);
    host->waitRetrace();
    EXPECT_FALSE(host->window().needsFrame()) << "retrace " << i;
  }
}

// Reads the presented window back and checks the centre of every 8 x 8 block of the
// mode against the colour the visible page holds there.
void expectWindowShowsVisiblePage(SdlHost& host, const char* when) {
  host.waitRetrace();
  int width = 0, height = 0;
  std::vector<uint32_t> shown = host.window().readBack(width, height);
  ASSERT_GT(width, 0) << when;
  const pc::DisplayState& display = pc::displayState();
  const pc::ModeInfo& mode = *display.mode;
  Viewport view = host.window().viewport(width, height);
  int wrong = 0;
  for (int y = 4; y < mode.height; y += 8) {
    for (int x = 4; x < mode.width; x += 8) {
      int wx = view.x + (2 * x + 1) * view.width / (2 * mode.width);
      int wy = view.y + (2 * y + 1) * view.height / (2 * mode.height);
      uint32_t expected =
          pc::displayedColour(display.pages[display.visiblePage][y * mode.width + x]);
      if ((shown[static_cast<size_t>(wy) * width + wx] & 0xFFFFFF) != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << when;
}

void showThroughEveryKindOfChange(SdlHost& host);

TEST_F(SdlWindow, ShowsTheVisiblePageThroughEveryKindOfChange) {
  for (const char* presenter : {"surface", "renderer"}) {
    SCOPED_TRACE(presenter);
    openHostWith(presenter);
    EXPECT_EQ(host->window().presenterName().rfind(presenter, 0), 0u);
    showThroughEveryKindOfChange(*host);
  }
}

void showThroughEveryKindOfChange(SdlHost& host) {
  SDL_SetWindowSize(host.window().sdlWindow(), 1100, 700);
  pc::setScreenMode(9);
  for (int y = 0; y < 350; y += 8)
    for (int x = 0; x < 640; x += 8) pc::fillBox(x, y, x + 7, y + 7, (x / 8 + y / 8) % 16);
  expectWindowShowsVisiblePage(host, "a full page");
  pc::fillBox(0, 160, 639, 167, 14);
  pc::fillBox(0, 296, 639, 303, 2);
  expectWindowShowsVisiblePage(host, "two bands of rows");
  pc::setColor(15, 4);
  expectWindowShowsVisiblePage(host, "a new background");
  pc::setScreenMode(7, 1, 0);
  pc::fillBox(0, 0, 319, 199, 12);
  expectWindowShowsVisiblePage(host, "drawing on the hidden page");
  pc::setPages(0, 1);
  expectWindowShowsVisiblePage(host, "a page switch");
  SDL_SetWindowSize(host.window().sdlWindow(), 640, 900);
  expectWindowShowsVisiblePage(host, "a resized window");
}

// Reads the window back and checks every pixel of the 640 x 400 text console against the
// PC font: the lines in colour 7 from the top left, black elsewhere.
void expectWindowShowsConsole(SdlHost& host, const std::vector<std::string>& lines) {
  host.waitRetrace();
  int width = 0, height = 0;
  std::vector<uint32_t> shown = host.window().readBack(width, height);
  ASSERT_GT(width, 0);
  Viewport view = host.window().viewport(width, height);
  int wrong = 0, inked = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      size_t row = static_cast<size_t>(y / 16), column = static_cast<size_t>(x / 8);
      bool ink =
          row < lines.size() && column < lines[row].size() &&
          (pc::fontGlyph(16, static_cast<uint8_t>(lines[row][column]))[y % 16] & (0x80 >> (x % 8)));
      inked += ink;
      int wx = view.x + (2 * x + 1) * view.width / (2 * 640);
      int wy = view.y + (2 * y + 1) * view.height / (2 * 400);
      if (shown[static_cast<size_t>(wy) * width + wx] != (ink ? pc::standardColour(7) : 0)) ++wrong;
    }
  }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlWindow, AnErrorBeforeAnyModeShowsOnTheTextConsoleInTheWindowAndTheTerminal) {
  for (const char* presenter : {"surface", "renderer"}) {
    SCOPED_TRACE(presenter);
    openHostWith(presenter);
    SDL_SetWindowSize(host->window().sdlWindow(), 1280, 960);
    pc::deliverKey("x");  // typed before the error: the box closes at once
    // The audio opens on a thread of its own with standard error quieted: wait for it.
    host->audio().isOpen();
    testing::internal::CaptureStderr();
    runtimeErrorBox(71);
    std::vector<std::string> lines = {"Error:", pc::errorMessageText(71),
                                      "Press any key when corrected"};
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    expectWindowShowsConsole(*host, lines);
    pc::setScreenMode(9);
    expectWindowShowsVisiblePage(*host, "a mode set after the console");
  }
}

TEST(SdlWindowDeathTest, ClosingTheWindowEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlHost host;
        pc::installHost(&host);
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
