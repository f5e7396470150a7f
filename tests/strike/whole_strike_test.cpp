// Whole strikes on the shipped world: a seeded exchange of computer plans, and the
// first strike of a one-player war played from the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "planning/plan_computer.h"
#include "planning/plan_tables.h"
#include "strike/casualties.h"
#include "strike/strike.h"
#include "tests/strike/game_copy.h"
#include "tests/strike/strike_world.h"
#include "tests/support/golden.h"

namespace {

// Notes when the world map appears and takes the screen when the totals wait for a key.
class StrikeWatch : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  double mapShownAt = -1, totalsAt = -1;

  void service(double until, bool waitingForInput) override {
    const pc::DisplayState& display = pc::displayState();
    if (mapShownAt < 0 && display.mode && display.mode->mode == 9) mapShownAt = monotonicSeconds();
    if (waitingForInput && totalsAt < 0 &&
        screenText().find("Total Neatral") != std::string::npos) {
      totalsAt = monotonicSeconds();
      expectGoldenScreen("strike_world_after_strike");
    }
    HeadlessHost::service(until, waitingForInput);
  }
};

HeadlessHost::Options seeded(double seed) {
  HeadlessHost::Options options;
  options.seed = seed;
  return options;
}

TEST(WholeStrike, SeededStrikeOfComputerPlansEndsWithReportAndTotals) {
  strike_test::GameCopy game;
  StrikeWatch host(seeded(3));
  host.setScript("expect Total Neatral Deaths are\ntype x\nexpect 1,010,101\ntype x");
  int32_t deaths[4] = {};
  auto strike = [&] {
    pc::setScreenMode(9);  // as the welcome picture leaves it
    pc::seedRandom(0);     // the host replaces it by its seed
    createCityTable();
    loadCityDatabase();
    createPlanTables();
    resetPlanTables();
    planComputer(1);
    planComputer(2);
    pc::setScreenMode(8);
    runStrike();
    for (int side = 1; side <= 3; ++side) deaths[side] = sideDeaths(side);
    for (int player = 1; player <= 2; ++player) {
      for (int slot = 1; slot <= planSlots; ++slot)
        EXPECT_EQ(sites(player, slot).status, 1) << player << " " << slot;
    }
    const pc::DisplayState& display = pc::displayState();
    const std::vector<uint8_t>& shown = display.pages[display.visiblePage];
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), std::ssize(shown))
        << "the screen is cleared after the replay";
  };
  ASSERT_EQ(runHeadless(host, strike), 0);
  EXPECT_TRUE(host.scriptFinished());
  EXPECT_GT(deaths[1], 0);
  EXPECT_GT(deaths[2], 0);
  ASSERT_GT(host.totalsAt, host.mapShownAt);
  const double flight = host.totalsAt - host.mapShownAt;
  EXPECT_GE(flight, 20) << "a strike of thirty missiles lasts 20 to 60 seconds";
  EXPECT_LE(flight, 60);
}

TEST(WholeStrike, FirstStrikeOfAOnePlayerWarRunsHeadlessInUnderTwoSeconds) {
  strike_test::GameCopy game;
  HeadlessHost host(seeded(1));
  host.setScript(R"(expect Version
key enter
expect Enter number of option
line 1
expect Enter cities to launch from
line Amsterdam
line Anchorage
line Ankara
line Athens
line Atlanta
line Barcelona
line Bergen
line Birmingham
line Bonn
line Boston
expect Target Select
line Moscow
line Leningrad
line Kiev
line Minsk
line Berlin
line Warsaw
line Prague
line Budapest
line Sofia
line Bucharest
line Omsk
line Tashkent
line Baku
line Riga
line Odessa
expect Total Neatral Deaths are
key enter
expect 1,010,101
key enter
expect Proceed with second strike ?
)");
  const auto start = std::chrono::steady_clock::now();
  const int exitCode = runHeadless(host);
  const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(exitCode, 3) << "stopped at the clock limit, waiting at the question";
  EXPECT_TRUE(host.scriptFinished()) << "the question came";
  EXPECT_LT(real.count(), 2.0);
}

// Sets the PC clock to a whole second plus `fraction` when the world map appears, just
// before the speed calibration, and keeps the text band as it stands at the totals.
class MapClock : public HeadlessHost {
 public:
  explicit MapClock(double fraction) : fraction(fraction) {}
  std::string bandAtTotals;

  double secondsSinceMidnight() override { return HeadlessHost::secondsSinceMidnight() + offset; }
  void service(double until, bool waitingForInput) override {
    const pc::DisplayState& display = pc::displayState();
    if (!mapSeen && display.mode && display.mode->mode == 9) {
      mapSeen = true;
      const double now = HeadlessHost::secondsSinceMidnight();
      offset = std::floor(now) + 1 + fraction - now;
    }
    if (waitingForInput && bandAtTotals.empty() &&
        screenText().find("Total Neatral") != std::string::npos)
      bandAtTotals = screenText();
    HeadlessHost::service(until, waitingForInput);
  }

 private:
  double fraction, offset = 0;
  bool mapSeen = false;
};

TEST(WholeStrike, ContactTimeCountsFromTheEndOfTheCalibration) {
  // The calibration takes 0.75 s; the start second is read after it. A missile 11 pixels
  // from its target arrives half a second after that reading: "T + 0:00".
  strike_test::GameCopy game;
  MapClock host(0.35);
  host.setScript("expect Total Neatral Deaths are\ntype x\nexpect 1,010,101\ntype x");
  ASSERT_EQ(runHeadless(host,
                        [] {
                          createCityTable();
                          createPlanTables();
                          strike_test::clearWorld();
                          strike_test::placeCity(2, 1, "Minsk", 300, 100, 1'000'000);
                          strike_test::planMissile(1, 1, 289, 100, 2, 1);
                          pc::setScreenMode(8);  // as the planning screens leave it
                          runStrike();
                        }),
            0);
  EXPECT_TRUE(host.scriptFinished());
  EXPECT_NE(host.bandAtTotals.find("Contact at T + 0:00 !"), std::string::npos)
      << host.bandAtTotals;
}

}  // namespace
