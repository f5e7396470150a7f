// The window's help at a long wait: the line in a bar under the picture after three
// seconds without input, never on the picture, gone at the next input, never in a
// screenshot; and a click that answers a wait for any key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/help_line.h"
#include "host/sdl/sdl_host.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// The host's clock put forward at will, so that a test need not wait three seconds. It
// notes when, within a wait, the window first had its help line.
class SkewedClockHost : public SdlHost {
 public:
  using SdlHost::SdlHost;
  // The time is noted as a side effect of reading the clock: the first reading that finds the help
  // text set stores its own value, and later readings leave it alone.
  double monotonicSeconds() override {
    double now = SdlHost::monotonicSeconds() + skew;
    if (helpSeenAt < 0 && !window().help().empty()) helpSeenAt = now;
    return now;
  }
  // Seconds added to the real clock. The tests only ever raise it, so the time a host sees still
  // never runs backwards.
  double skew = 0;
  // On the skewed clock, so it compares directly with other readings of this host; -1 means no
  // reading has found the line yet.
  double helpSeenAt = -1;
};

class SdlHelp : public SdlHostTest {
 protected:
  // Replaces the fixture's host with a fresh one on a reset machine state. The old host is closed
  // before the reset, and the presenter variable is set just around the construction, so that
  // hosts made later don't inherit it.
  void useHost(const char* presenter, bool help = true) {
    closeHost();
    pc::resetPcState();
    setenv("SKARNFELD_PRESENTER", presenter, 1);
    SdlHost::Config config;
    config.help = help;
    auto made = std::make_unique<SkewedClockHost>(config);
    unsetenv("SKARNFELD_PRESENTER");
    // Taken before the move, which leaves `made` null.
    clock = made.get();
    host = std::move(made);
    pc::installHost(host.get());
  }

  // The window's pixels after the next frame.
  std::vector<uint32_t> shown(int& width, int& height) {
    host->waitRetrace();
    return host->window().readBack(width, height);
  }

  // The same object as `host`, which owns it; null until useHost has run, and stale once that host
  // is closed.
  SkewedClockHost* clock = nullptr;
};

// Counts the pixels of exactly the help's colour in rows top up to, but not including, bottom. It
// can't tell the line from a picture painted in that colour, so the pictures tested with it must
// avoid it.
int inkIn(const std::vector<uint32_t>& pixels, int width, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) count += pixels[static_cast<size_t>(y) * width + x] == helpInk;
  return count;
}

// The window's size, made as a player makes it: at full screen on the 1024 x 768 stand-in
// display, else resized.
void sizeWindow(GameWindow& window, int width, int height, bool fullscreen) {
  // Full screen takes the display's size and ignores width and height, so the caller checks the
  // size it got.
  if (fullscreen) {
    window.toggleFullscreen();
  } else {
    SDL_SetWindowSize(window.sdlWindow(), width, height);
  }
}

// A picture with colour up to its edges: stripes of every colour but black and the help's
// grey, the bottom rows (the title's credit line) among them.
void paintStripes() {
  pc::setScreenMode(9);
  for (int y = 0; y < 350; y += 5) {
    // The remainder gives 1 to 14, and 7 and above move up by one to leave out colour 7: stripe 5
    // is colour 6, stripe 6 is colour 8. The 70 stripes run through the 14 colours five times, so
    // the last, rows 345 to 349, is colour 15.
    int colour = 1 + (y / 5) % 14;
    pc::fillBox(0, y, 639, y + 4, colour >= 7 ? colour + 1 : colour);
  }
}

TEST_F(SdlHelp, TheLineComesAfterThreeQuietSecondsUnderThePictureAndGoesAtAKey) {
  struct Case {
    const char* presenter;
    int width, height;
    bool fullscreen;
  } cases[] = {
      {"surface", 1024, 768, true},   {"renderer", 1024, 768, true},
      {"surface", 1920, 1080, false}, {"renderer", 1920, 1080, false},
      {"surface", 869, 652, false},   {"renderer", 869, 652, false},  // the first window
      {"surface", 800, 900, false},   {"renderer", 800, 900, false},  // a bar 150 tall
      {"surface", 800, 620, false},   {"renderer", 640, 481, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.presenter) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + (c.fullscreen ? " full screen" : ""));
    useHost(c.presenter);
    sizeWindow(host->window(), c.width, c.height, c.fullscreen);
    paintStripes();
    host->inputAwaited(pc::InputWait::key);
    int width = 0, height = 0;
    // The reference for the later comparisons, taken after the wait has begun but before the line
    // is due.
    std::vector<uint32_t> before = shown(width, height);
    ASSERT_EQ(width, c.width);
    ASSERT_EQ(height, c.height);
    EXPECT_EQ(inkIn(before, width, 0, height), 0) << "not yet";

    // Real time runs on besides the skew, so the 0.2 seconds are the margin for drawing and
    // reading this frame. The next step brings the skew to 0.1 past the delay.
    clock->skew += SdlHost::helpDelay - 0.2;
    EXPECT_EQ(inkIn(shown(width, height), width, 0, height), 0) << "not before three seconds";
    clock->skew += 0.3;
    std::vector<uint32_t> with = shown(width, height);
    EXPECT_EQ(host->window().help(), "Press a key, or click, to go on");
    EXPECT_GT(inkIn(with, width, 0, height), 100);
    // The line lies on black: every pixel it changes was black, and the picture is whole.
    int changed = 0, overPicture = 0;
    // A changed pixel may only go from black to the help's ink; any other change counts against
    // the picture.
    for (size_t k = 0; k < with.size(); ++k) {
      if (with[k] == before[k]) continue;
      ++changed;
      if (before[k] != 0 || with[k] != helpInk) ++overPicture;
    }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(overPicture, 0) << "pixels of the picture changed by the line";

    sendKey(SDLK_RETURN);
    EXPECT_EQ(shown(width, height), before) << "gone at the key";
    // The key that clears the line still reaches the game.
    EXPECT_EQ(pc::keyboardState().buffer, std::deque<std::string>{"\r"});
    // The key began a new quiet spell, so a whole delay must pass again.
    clock->skew += SdlHost::helpDelay + 0.1;
    EXPECT_GT(inkIn(shown(width, height), width, 0, height), 100) << "back after a quiet while";
    host->inputAwaited(pc::InputWait::none);
    EXPECT_EQ(shown(width, height), before) << "gone when the wait ends";
  }
}

TEST_F(SdlHelp, WithTheHelpOnThePictureStandsAboveItsBarAndThePointerFollowsIt) {
  struct Case {
    int width, height;
    bool help;
  } cases[] = {{1024, 768, true},  {1024, 768, false}, {869, 652, true},
               {1920, 1080, true}, {800, 900, true},   {800, 640, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                 (c.help ? " help" : " plain"));
    useHost("surface", c.help);
    SDL_SetWindowSize(host->window().sdlWindow(), c.width, c.height);
    pc::setScreenMode(9);
    // Colour 1 makes the whole picture differ from the black around it, and the two corner dots
    // mark where the mode's first and last pixels land.
    pc::fillBox(0, 0, 639, 349, 1);
    pc::plot(0, 0, 14);
    pc::plot(639, 349, 14);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = shown(width, height);
    // The rows and columns the picture covers, found by its colours.
    int top = height, bottom = -1, left = width, right = -1;
    // The bounds start inside out, so the first coloured pixel sets all four. They are inclusive,
    // hence the + 1 in the sizes below.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (pixels[static_cast<size_t>(y) * width + x] == 0) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    int pictureWidth = right - left + 1, pictureHeight = bottom - top + 1;
    EXPECT_NEAR(pictureWidth * 3.0 / (pictureHeight * 4.0), 1.0, 0.003) << "4:3";
    int bar = height - 1 - bottom;
    // The height of a 4:3 picture as wide as the window, rounded to the nearest row and limited to
    // the window: 869 wide gives 2609 / 4 = 652, while 1920 wide gives 1440, cut to 1080.
    int plainHeight = std::min(height, (width * 3 + 2) / 4);
    if (c.help) {
      EXPECT_GE(bar, helpBarHeight(height)) << "room for the line";
      EXPECT_GE(pictureHeight, plainHeight - helpBarHeight(height) - 1) << "smaller by the bar";
      EXPECT_LE(helpBarHeight(height), height / 20) << "a little";
    } else {
      // An odd number of spare rows can't be halved, so one row of difference is allowed.
      EXPECT_NEAR(top, bar, 1) << "centred";
      EXPECT_EQ(pictureHeight, plainHeight) << "filling the window";
    }
    // A pointer over the picture's corner pixels is at the mode's corners.
    const uint32_t yellow = pc::displayedColour(14);
    // The dots at the found corners prove that the bounds are the picture's own, so the pointer
    // checks below ask about the right pixels.
    EXPECT_EQ(pixels[static_cast<size_t>(top) * width + left], yellow);
    EXPECT_EQ(pixels[static_cast<size_t>(bottom) * width + right], yellow);
    ModePoint first = host->window().modePoint(left, top);
    ModePoint last = host->window().modePoint(right, bottom);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(last.x, 639);
    EXPECT_EQ(last.y, 349);
    // A pointer below the picture is held to the last row instead of leaving the mode's range.
    EXPECT_EQ(host->window().modePoint(width / 2, height - 1).y, 349) << "the bar: the last row";
  }
}

TEST_F(SdlHelp, EachKindOfWaitHasItsLineAndPlainHasNone) {
  struct Case {
    pc::InputWait kind;
    bool help;
    const char* line;
  } cases[] = {
      {pc::InputWait::key, true, "Press a key, or click, to go on"},
      {pc::InputWait::line, true, "Type your answer and press Enter"},
      {pc::InputWait::pick, true, ""},  // the planning screens' clicks pick
      {pc::InputWait::none, true, ""},
      {pc::InputWait::key, false, ""},
      {pc::InputWait::line, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.help ? " help" : " plain"));
    useHost("surface", c.help);
    pc::setScreenMode(9);
    host->inputAwaited(c.kind);
    // Past the delay in every case, so an empty line comes from the kind of wait or the setting,
    // not from too short a wait.
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    EXPECT_EQ(host->window().help(), c.line);
  }
}

TEST_F(SdlHelp, AnEndlessWaitWakesToShowTheLine) {
  useHost("surface");
  SDL_SetWindowSize(host->window().sdlWindow(), 800, 900);
  pc::setScreenMode(9);
  host->waitRetrace();
  host->inputAwaited(pc::InputWait::line);
  // Leaves the line due about 0.05 seconds into the wait. The start is read after this, so it
  // includes the skew.
  clock->skew += SdlHost::helpDelay - 0.05;
  double start = host->monotonicSeconds();
  // The wait could last two seconds; a host that slept through to its end would note the line near
  // 2.0, not under 0.5.
  host->service(start + 2.0, true);
  ASSERT_GE(clock->helpSeenAt, 0);
  EXPECT_LT(clock->helpSeenAt - start, 0.5) << "shown during the wait, not at its end";
  int width = 0, height = 0;
  // Read without another waitRetrace, so the line must have been drawn by the wait itself.
  std::vector<uint32_t> pixels = host->window().readBack(width, height);
  EXPECT_GT(inkIn(pixels, width, 0, height), 100);
}

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SdlHelp, AScreenshotNeverHoldsTheLine) {
  for (int mode : {9, 7}) {
    useHost("surface");
    SDL_SetWindowSize(host->window().sdlWindow(), 800, 600);
    pc::setScreenMode(mode);
    pc::fillBox(0, 0, 50, 50, 12);
    host->inputAwaited(pc::InputWait::key);
    // An empty directory for each mode, so that the numbering starts again at 0001.
    fs::remove_all(dir / "shots");
    fs::create_directories(dir / "shots");
    fs::current_path(dir / "shots");
    sendKey(SDLK_F12);
    // Added after the first shot, so the full delay passes even if that key counts as input.
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    ASSERT_FALSE(host->window().help().empty());
    sendKey(SDLK_F12);
    // Steps out of the directory before the next round removes it.
    fs::current_path(dir);
    EXPECT_EQ(contentsOf(dir / "shots" / "skarnfeld-0002.png"),
              contentsOf(dir / "shots" / "skarnfeld-0001.png"))
        << "mode " << mode;
  }
}

class SdlClick : public SdlHelp {
 protected:
  // Sends one half of a left click, at the same window position for press and release, so a whole
  // click takes two calls.
  void click(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = host->window().windowId();
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 400;
    event.button.y = 300;
    send(event);
  }
};

TEST_F(SdlClick, AClickAtAWaitForAnyKeyIsEnterAndNothingElse) {
  struct Case {
    pc::InputWait kind;
    bool help;
    bool enter;  // otherwise the click reaches the mouse driver
  } cases[] = {
      {pc::InputWait::key, true, true},   {pc::InputWait::pick, true, false},
      {pc::InputWait::line, true, false}, {pc::InputWait::none, true, false},
      {pc::InputWait::key, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + (c.help ? " help" : " plain"));
    useHost("surface", c.help);
    pc::setScreenMode(9);
    host->inputAwaited(c.kind);
    // Kept from before the click, so that the check is on the difference: press and release
    // together must add one key press.
    uint64_t presses = pc::keyboardState().presses;
    click(true);
    click(false);
    if (c.enter) {
      EXPECT_EQ(pc::keyboardState().buffer, std::deque<std::string>{"\r"});
      EXPECT_EQ(pc::keyboardState().presses, presses + 1) << "it ends a sleep";
      EXPECT_EQ(pc::mouseState().leftReleases, 0) << "no later pick sees it";
      EXPECT_FALSE(pc::mouseState().left);
    } else {
      EXPECT_TRUE(pc::keyboardState().buffer.empty());
      // The release arrives at the mouse once, and no Enter is made of it.
      EXPECT_EQ(pc::mouseState().leftReleases, 1);
    }
  }
}

}  // namespace
