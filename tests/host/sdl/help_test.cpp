// The window's help at a long wait: the line over the bottom border after three seconds
// without input, gone at the next input, never in a screenshot; and a click that answers
// a wait for any key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/help_overlay.h"
#include "host/sdl/letterbox.h"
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
  // The real clock plus skew, so time still runs while a test waits. Each reading also looks at
  // the window, so the first sighting is only as exact as the readings are frequent; it is kept in
  // skewed time, like the value returned.
  double monotonicSeconds() override {
    double now = SdlHost::monotonicSeconds() + skew;
    if (helpSeenAt < 0 && !window().help().empty()) helpSeenAt = now;
    return now;
  }
  double skew = 0;
  double helpSeenAt = -1;
};

class SdlHelp : public SdlHostTest {
 protected:
  // Gives each case a fresh host and a reset machine. The presenter is chosen by an environment
  // variable that is set only while the host is made. The clock pointer owns nothing and is taken
  // before the move, after which made is empty; it is good only until the host is closed.
  void useHost(const char* presenter, bool help = true) {
    closeHost();
    pc::resetPcState();
    setenv("SKARNFELD_PRESENTER", presenter, 1);
    SdlHost::Config config;
    config.help = help;
    auto made = std::make_unique<SkewedClockHost>(config);
    unsetenv("SKARNFELD_PRESENTER");
    clock = made.get();
    host = std::move(made);
    pc::installHost(host.get());
  }

  // The window's pixels after the next frame.
  std::vector<uint32_t> shown(int& width, int& height) {
    // The frame comes first, so that a line now due or gone is in the pixels read. The width and
    // height are set here; a call that passes width on beside shown() relies on an earlier call
    // having set it to the same size.
    host->waitRetrace();
    return host->window().readBack(width, height);
  }

  SkewedClockHost* clock = nullptr;
};

// Counts the pixels of exactly the help's colour in the rows from top up to but not including
// bottom. The pixels lie row by row, so (x, y) is at y * width + x.
int inkIn(const std::vector<uint32_t>& pixels, int width, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < width; ++x) count += pixels[static_cast<size_t>(y) * width + x] == helpInk;
  return count;
}

TEST_F(SdlHelp, TheLineComesAfterThreeQuietSecondsOverTheBottomBorderAndGoesAtAKey) {
  struct Case {
    const char* presenter;
    int width, height;  // 800 x 900 has a bar 150 pixels tall below the picture
  } cases[] = {
      {"surface", 800, 900}, {"surface", 800, 600}, {"renderer", 800, 900}, {"renderer", 800, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.presenter) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    useHost(c.presenter);
    SDL_SetWindowSize(host->window().sdlWindow(), c.width, c.height);
    pc::setScreenMode(9);
    pc::fillBox(0, 0, 639, 349, 1);
    const uint32_t blue = pc::displayedColour(1);
    host->inputAwaited(pc::InputWait::key);
    int width = 0, height = 0;
    std::vector<uint32_t> before = shown(width, height);
    ASSERT_EQ(width, c.width);
    EXPECT_EQ(inkIn(before, width, 0, height), 0) << "not yet";

    // The clock is put 0.2 seconds short of the delay, then 0.1 past it. Time that really passes
    // adds to both, so a slow run eats into the first margin only.
    clock->skew += SdlHost::helpDelay - 0.2;
    EXPECT_EQ(inkIn(shown(width, height), width, 0, height), 0) << "not before three seconds";
    clock->skew += 0.3;
    std::vector<uint32_t> with = shown(width, height);
    EXPECT_EQ(host->window().help(), "Press a key, or click, to go on");
    // At 800 x 900 the picture ends at 150 + 600 = 750, and the line must lie in rows 750 to 899.
    // At 800 x 600 it ends at the window's own height, so there is no bar and the other branch is
    // taken.
    Viewport view = letterbox(width, height);
    int pictureBottom = view.y + view.height;
    if (pictureBottom < height) {
      // In the bar: the picture is untouched.
      EXPECT_GT(inkIn(with, width, pictureBottom, height), 100);
      EXPECT_EQ(inkIn(with, width, 0, pictureBottom), 0);
      for (int y = view.y; y < pictureBottom; y += 7)
        ASSERT_EQ(with[static_cast<size_t>(y) * width + width / 2], blue) << y;
    } else {
      // Over the picture's bottom edge, which is faded under it; the rest is untouched.
      HelpLayout layout = layOutHelp(width, height, host->window().help());
      ASSERT_TRUE(layout.overPicture);
      EXPECT_GT(inkIn(with, width, layout.band.y, height), 100);
      EXPECT_EQ(inkIn(with, width, 0, layout.band.y), 0);
      uint32_t corner = with[static_cast<size_t>(height - 1) * width];
      EXPECT_NE(corner, blue);
      EXPECT_LT(corner & 0xFF, blue & 0xFF) << "faded";
      for (int y = 0; y < layout.band.y; y += 7)
        ASSERT_EQ(with[static_cast<size_t>(y) * width + width / 2], blue) << y;
    }

    sendKey(SDLK_RETURN);
    // The key hides the line and still reaches the program's buffer. The wait goes on, so the line
    // returns after another full delay without a new call of inputAwaited.
    EXPECT_EQ(shown(width, height), before) << "gone at the key";
    EXPECT_EQ(pc::keyboardState().buffer, std::deque<std::string>{"\r"});
    clock->skew += SdlHost::helpDelay + 0.1;
    EXPECT_GT(inkIn(shown(width, height), width, 0, height), 100) << "back after a quiet while";
    host->inputAwaited(pc::InputWait::none);
    EXPECT_EQ(shown(width, height), before) << "gone when the wait ends";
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
    // The delay is passed in every case, so an empty line means that this wait or setting has
    // none, not that it is still to come.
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
  // Only 0.05 seconds of the delay are left when the wait begins, and its end is 2 seconds away. A
  // host that slept to the end would show the line some 2 seconds after start, well over the 0.5
  // allowed.
  clock->skew += SdlHost::helpDelay - 0.05;
  double start = host->monotonicSeconds();
  host->service(start + 2.0, true);
  // The -1 of a line never seen would pass the next check, so it is ruled out first.
  ASSERT_GE(clock->helpSeenAt, 0);
  EXPECT_LT(clock->helpSeenAt - start, 0.5) << "shown during the wait, not at its end";
  int width = 0, height = 0;
  // No frame is asked for here: the wait itself must have shown the line.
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
    fs::remove_all(dir / "shots");
    fs::create_directories(dir / "shots");
    fs::current_path(dir / "shots");
    // The first shot is taken before the line is due, the second while it is up. F12 is input too,
    // so the clock is put forward after it. The shots land in the current directory, which is why
    // the test moves into an emptied folder for each mode.
    sendKey(SDLK_F12);
    clock->skew += SdlHost::helpDelay + 0.1;
    host->waitRetrace();
    ASSERT_FALSE(host->window().help().empty());
    sendKey(SDLK_F12);
    fs::current_path(dir);
    EXPECT_EQ(contentsOf(dir / "shots" / "skarnfeld-0002.png"),
              contentsOf(dir / "shots" / "skarnfeld-0001.png"))
        << "mode " << mode;
  }
}

class SdlClick : public SdlHelp {
 protected:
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
    // The clock is not put forward, so a click must answer even before the line is shown. Press
    // and release together give one "\r" and one press, and the mouse state stays untouched; in
    // the other rows the mouse counts the release and the keyboard gets nothing.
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
      EXPECT_EQ(pc::mouseState().leftReleases, 1);
    }
  }
}

}  // namespace
