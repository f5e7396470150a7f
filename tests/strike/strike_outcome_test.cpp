// The strike resolved without a screen, as the server resolves it, against real strikes
// on the world map of the headless host.
#include "strike/strike_outcome.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "planning/plan_computer.h"
#include "planning/plan_rules.h"
#include "planning/plan_tables.h"
#include "strike/casualties.h"
#include "strike/strike.h"
#include "tests/strike/game_copy.h"

namespace {

struct CityOutcome {
  int status;
  int32_t survivors;  // only for a hit city: the dead are counted from it
  bool operator==(const CityOutcome&) const = default;
};

struct RoundOutcome {
  std::array<PlanDraft, 2> plans;
  std::vector<CityOutcome> cities;
  std::array<int32_t, 3> deaths{};
};

RoundOutcome worldOutcome() {
  RoundOutcome outcome;
  for (int side = sideNato; side <= sideNeutral; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      // Survivors of a city that was not hit are recorded as 0, so that a difference there cannot
      // make two equal outcomes compare unequal.
      outcome.cities.push_back({city.status, city.status == 1 ? city.survivors : 0});
    }
    outcome.deaths[side - 1] = sideDeaths(side);
  }
  return outcome;
}

// Both rounds of a war of computer plans, struck on the world map.
std::array<RoundOutcome, 2> strikeOnTheMap(double seed) {
  HeadlessHost::Options options;
  options.seed = seed;
  HeadlessHost host(options);
  // Each round stops for a key twice, at the totals and after the replay's explosion; the script
  // holds this pair once for each of the two rounds.
  const std::string dismiss = "expect Total Neatral Deaths are\ntype x\nexpect 1,010,101\ntype x\n";
  host.setScript(dismiss + dismiss);
  std::array<RoundOutcome, 2> rounds;
  // The ASSERT macros return without a value and so cannot be used in a function that returns the
  // rounds.
  EXPECT_EQ(
      runHeadless(host,
                  [&] {
                    pc::setScreenMode(9);
                    pc::seedRandom(0);  // the host replaces it by its seed
                    createCityTable();
                    loadCityDatabase();
                    createPlanTables();
                    // The cities are loaded once, before the loop, so the second round strikes the
                    // world that the first one left; only the plans are reset.
                    for (RoundOutcome& round : rounds) {
                      resetPlanTables();
                      planComputer(1);
                      planComputer(2);
                      // The plans are taken before the strike changes the tables, and stored after
                      // worldOutcome, whose result overwrites the whole round.
                      const std::array<PlanDraft, 2> plans{planFromTables(1), planFromTables(2)};
                      pc::setScreenMode(8);
                      runStrike();
                      round = worldOutcome();
                      round.plans = plans;
                    }
                  }),
      0);
  EXPECT_TRUE(host.scriptFinished());
  return rounds;
}

// The world as the loaded city files have it, without any screen.
void freshWorld() {
  HeadlessHost host;
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_EQ(runHeadless(host,
                        [] {
                          pc::setScreenMode(9);
                          createCityTable();
                          loadCityDatabase();
                        }),
            0);
}

TEST(StrikeOutcome, PlansResolvedWithoutAScreenLeaveTheWorldAsTheirStrikesOnTheMap) {
  strike_test::GameCopy game;
  for (double seed : {3.0, 11.0, 1234.0}) {
    SCOPED_TRACE(seed);
    const std::array<RoundOutcome, 2> struck = strikeOnTheMap(seed);
    freshWorld();
    createPlanTables();
    // As on the map, the world is not renewed between the rounds: the second is resolved on the
    // damage of the first.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round + 1);
      resetPlanTables();
      enterPlan(1, struck[round].plans[0]);
      enterPlan(2, struck[round].plans[1]);
      resolveStrike();
      const RoundOutcome resolved = worldOutcome();
      EXPECT_EQ(resolved.deaths, struck[round].deaths);
      EXPECT_EQ(resolved.cities, struck[round].cities);
      // Without this, two strikes that killed nobody would agree and the test would prove nothing.
      EXPECT_GT(resolved.deaths[0] + resolved.deaths[1], 0);
    }
  }
}

TEST(StrikeOutcome, ACityHitThreeTimesKeepsAnEighthAndEverySiteIsSpent) {
  createCityTable();
  createPlanTables();
  cityCount(sideNeutral) = 1;
  City& city = cities(sideNeutral, 1);
  city.population = city.survivors = 1001;
  for (int slot : {1, 2, 11}) targets(1, slot).side = sideNeutral, targets(1, slot).cityNumber = 1;
  // If this missile flew as well, the city would be halved a fourth time, to 62.
  sites(2, 4).status = 1;  // spent already: its missile does not fly again
  targets(2, 4).side = sideNeutral, targets(2, 4).cityNumber = 1;
  resolveStrike();
  // 1001 halves to 500, 250 and 125, each rounded down, and 1001 - 125 leaves 876 dead.
  EXPECT_EQ(city.survivors, 125);
  EXPECT_EQ(city.status, 1);
  EXPECT_EQ(sideDeaths(sideNeutral), 876);
  for (int slot = 1; slot <= planSlots; ++slot) {
    // The condition counts as 1 or 0: the three slots with a target are spent, the others keep
    // status 0.
    EXPECT_EQ(sites(1, slot).status, slot == 1 || slot == 2 || slot == 11) << slot;
  }
}

}  // namespace
