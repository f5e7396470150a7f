// Tab held hurries the window's game clock: the clock, the time of day, waits and the
// tone lead all run faster, Tab never reaches the program, and a release or the loss of
// the keyboard ends it without a jump.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "host/sdl/sdl_host.h"
#include "pc/state.h"
#include "strike/speed_calibration.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

double realNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class SdlHurry : public SdlHostTest {
 protected:
  void releaseKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.windowID = host->window().windowId();
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    send(event);
  }
  void loseFocus() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = host->window().windowId();
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(event);
  }
  // Real seconds that a wait of `game` seconds of the game's time takes.
  double realSecondsFor(double game) {
    double started = realNow();
    host->service(host->monotonicSeconds() + game, false);
    return realNow() - started;
  }
};

TEST_F(SdlHurry, TabHeldRunsTheClockFasterAndNeverReachesTheProgram) {
  uint64_t presses = pc::keyboardState().presses;
  sendKey(SDLK_TAB);
  EXPECT_TRUE(host->hurried());
  sendKey(SDLK_TAB, 0, true);  // the desktop's repeat while it is held
  EXPECT_TRUE(host->hurried());
  EXPECT_TRUE(pc::keyboardState().buffer.empty());
  EXPECT_EQ(pc::keyboardState().presses, presses) << "Tab ends no wait";
  const double hurriedWait = realSecondsFor(0.8);
  EXPECT_GE(hurriedWait, 0.8 / SdlHost::hurryRate - 0.01);
  EXPECT_LT(hurriedWait, 0.5) << "0.8 s of game time hurried is 0.2 s of real time";
  EXPECT_NEAR(host->toneLead(), host->audio().lead() * SdlHost::hurryRate, 1e-9);

  // The time of day runs as fast (read twice, a second apart on the game's clock).
  double day = host->secondsSinceMidnight(), started = realNow();
  host->service(host->monotonicSeconds() + 1.0, false);
  double dayPassed = std::fmod(host->secondsSinceMidnight() - day + 86400.0, 86400.0);
  double real = realNow() - started;
  EXPECT_NEAR(dayPassed, 1.0, 0.05);
  EXPECT_LT(real, 0.6) << "a second of game time hurried is a quarter of a real one";

  // Released, the clock goes on from where it stood, at its own pace.
  double before = host->monotonicSeconds();
  releaseKey(SDLK_TAB);
  double after = host->monotonicSeconds();
  EXPECT_FALSE(host->hurried());
  EXPECT_GE(after, before);
  EXPECT_LT(after - before, 0.1);
  EXPECT_GE(realSecondsFor(0.2), 0.19) << "at its own pace again";
  EXPECT_NEAR(host->toneLead(), host->audio().lead(), 1e-9);
  EXPECT_TRUE(pc::keyboardState().buffer.empty());
}

TEST_F(SdlHurry, AWindowThatLosesTheKeyboardStopsHurrying) {
  sendKey(SDLK_TAB);
  ASSERT_TRUE(host->hurried());
  loseFocus();
  EXPECT_FALSE(host->hurried());
}

TEST_F(SdlHurry, AHurriedWaitEndsAtItsGameTimeInAQuarterOfTheRealTime) {
  struct Case {
    bool hurried;
    double most, least;  // real seconds a wait of 0.8 game seconds takes
  } cases[] = {{false, 1.5, 0.79}, {true, 0.5, 0.19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hurried);
    if (c.hurried) sendKey(SDLK_TAB);
    double until = host->monotonicSeconds() + 0.8, started = realNow();
    host->service(until, false);
    double real = realNow() - started;
    EXPECT_GE(host->monotonicSeconds(), until);
    EXPECT_LT(real, c.most);
    EXPECT_GT(real, c.least);
  }
}

TEST_F(SdlHurry, TheSpeedCalibrationCountsAboutAsManyClockReadsHurried) {
  // A read of the clock costs its time on the game's clock, so the strike's 0.75 s of
  // counting reads finds about as many hurried: a real cost would find a quarter.
  int16_t own = calibrateSpeed();
  sendKey(SDLK_TAB);
  int16_t hurried = calibrateSpeed();
  ASSERT_GT(own, 4);
  EXPECT_GT(hurried, own / 2) << own;
}

TEST_F(SdlHurry, PlainStillHurries) {
  closeHost();
  pc::resetPcState();
  SdlHost::Config config;
  config.help = false;
  host = std::make_unique<SdlHost>(config);
  pc::installHost(host.get());
  sendKey(SDLK_TAB);
  EXPECT_TRUE(host->hurried());
}

}  // namespace
