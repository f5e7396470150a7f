// A whole strike in the window with Tab held from the start: the same text, totals and
// contact times as the strike at the game's own speed (the headless host's clock), in
// well under half of its time.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "host/sdl/sdl_host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "planning/plan_tables.h"
#include "strike/casualties.h"
#include "strike/strike.h"
#include "tests/host/sdl/sdl_fixture.h"
#include "tests/strike/game_copy.h"
#include "tests/strike/strike_world.h"

namespace {

// Keeps every line the game prints, and puts the time of day a quarter past a whole second
// when the world map appears: the 0.75 s calibration then ends on the second, and these
// missiles' contacts fall a quarter of a second or more from the next one on both hosts.
template <class Base>
class StrikeRecorder : public Base {
 public:
  using Base::Base;
  std::vector<std::string> lines{""};

  double secondsSinceMidnight() override { return Base::secondsSinceMidnight() + offset; }
  void service(double until, bool waitingForInput) override {
    const pc::DisplayState& display = pc::displayState();
    if (!mapSeen && display.mode && display.mode->mode == 9) {
      mapSeen = true;
      const double now = Base::secondsSinceMidnight();
      offset = std::floor(now) + 1.25 - now;
    }
    Base::service(until, waitingForInput);
  }
  void textPrinted(int row, int column, const std::string& text, bool endLine) override {
    lines.back() += text;
    if (endLine) lines.emplace_back();
    Base::textPrinted(row, column, text, endLine);
  }

 private:
  double offset = 0;
  bool mapSeen = false;
};

// The window's host answers each wait for any key with Enter, as a player would.
class SdlStrike : public StrikeRecorder<SdlHost> {
 public:
  using StrikeRecorder<SdlHost>::StrikeRecorder;
  void inputAwaited(pc::InputWait kind) override {
    StrikeRecorder<SdlHost>::inputAwaited(kind);
    if (kind != pc::InputWait::key) return;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window().windowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&event);
  }
};

struct Outcome {
  std::vector<std::string> lines;
  int32_t deaths[4] = {};
  double seconds = 0;  // on the host's clock
};

// Three missiles, one at each side, on a bare world.
void strikeOnAFewCities(Outcome& outcome) {
  createCityTable();
  createPlanTables();
  strike_test::clearWorld();
  strike_test::placeCity(2, 1, "Minsk", 300, 100, 1'000'000);
  strike_test::placeCity(1, 1, "Bonn", 200, 80, 800'000);
  strike_test::placeCity(3, 1, "Bern", 400, 120, 500'001);
  strike_test::planMissile(1, 1, 250, 100, 2, 1);
  strike_test::planMissile(2, 1, 200, 20, 1, 1);
  strike_test::planMissile(1, 2, 400, 30, 3, 1);
  pc::setScreenMode(8);  // as the planning screens leave it
  runStrike();
  for (int side = 1; side <= 3; ++side) outcome.deaths[side] = sideDeaths(side);
}

std::vector<std::string> contacts(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.find("Contact at T +") != std::string::npos) found.push_back(line);
  return found;
}

using SdlHurriedStrike = SdlHostTest;

TEST_F(SdlHurriedStrike, TheSameStrikeInWellUnderHalfTheTime) {
  strike_test::GameCopy game;
  Outcome own;
  {
    StrikeRecorder<HeadlessHost> headless{HeadlessHost::Options{}};
    headless.setScript("expect Total Neatral Deaths are\ntype x\nexpect 1,010,101\ntype x");
    ASSERT_EQ(runHeadless(headless,
                          [&] {
                            const double start = headless.monotonicSeconds();
                            strikeOnAFewCities(own);
                            own.seconds = headless.monotonicSeconds() - start;
                          }),
              0);
    ASSERT_TRUE(headless.scriptFinished());
    own.lines = headless.lines;
  }
  ASSERT_EQ(contacts(own.lines).size(), 3u);

  closeHost();
  pc::resetPcState();
  auto window = std::make_unique<SdlStrike>(SdlHost::Config{});
  SdlStrike& strike = *window;
  host = std::move(window);
  pc::installHost(host.get());
  sendKey(SDLK_TAB);
  ASSERT_TRUE(host->hurried());
  Outcome hurried;
  const double gameStart = host->monotonicSeconds();
  const auto realStart = std::chrono::steady_clock::now();
  strikeOnAFewCities(hurried);
  const double real =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
  hurried.seconds = host->monotonicSeconds() - gameStart;
  hurried.lines = strike.lines;
  std::printf(
      "A strike of %.1f seconds at the game's own pace took %.1f real seconds hurried "
      "(%.1f on the game's clock)\n",
      own.seconds, real, hurried.seconds);
  RecordProperty("own_seconds", std::to_string(own.seconds));
  RecordProperty("real_seconds", std::to_string(real));

  EXPECT_EQ(hurried.lines, own.lines);
  EXPECT_EQ(contacts(hurried.lines), contacts(own.lines));
  for (int side = 1; side <= 3; ++side) {
    EXPECT_EQ(hurried.deaths[side], own.deaths[side]) << "side " << side;
    EXPECT_GT(own.deaths[side], 0) << "side " << side;
  }
  EXPECT_GT(own.seconds, 25) << "the countdown, the flight and the replay at the game's pace";
  EXPECT_NEAR(hurried.seconds, own.seconds, 5) << "the game's clock sees as long a strike";
  EXPECT_LT(real, own.seconds / 2);
}

}  // namespace
