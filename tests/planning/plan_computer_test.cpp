/*
 * Checks the plans that planComputer writes into the shared site and target tables. The fixture
 * fills the city lists of all three sides and creates the tables, planBothByComputer seeds the
 * generator and runs both planners on a headless host, and expectComputerPlan compares the tables
 * with the city lists. Cities and tables are global, so tests change cities after SetUp and before
 * planning, and the second-strike test resets the tables between its two plans.
 */
#include "planning/plan_computer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/random.h"
#include "planning/plan_tables.h"
#include "tests/planning/planning_fixture.h"

namespace {

// Listed in slot order, because the check compares by index: the first name belongs in slot
// landSlots + 1.
const char* const natoBoats[] = {"SSBN Ohio", "SSBN Michigan", "SSBN Florida", "SSBN Lafayette",
                                 "SSBN Alabama"};
const char* const wtoBoats[] = {"PLARB Omsk", "PLARB Ufa", "PLARB Gorki", "PLARB Minsk",
                                "PLARB Krakow"};

// Runs both computer planners, player 1 first, on a seeded generator.
void planBothByComputer(double seed) {
  HeadlessHost host;
  int code = runHeadless(host, [&] {
    // Seeded once for both players, so player 2's draws continue the sequence where player 1's
    // ended.
    pc::seedRandom(seed);
    planComputer(1);
    planComputer(2);
  });
  // In a void helper a failed ASSERT leaves only the helper; the caller carries on with its own
  // checks.
  ASSERT_EQ(code, 0);
}

// The own city a computer launch site stands on, found by its position.
int launchCity(int player, int slot) {
  const LaunchSite& site = sites(player, slot);
  for (int number = 1; number <= cityCount(player); ++number) {
    if (cities(player, number).x == site.x && cities(player, number).y == site.y) return number;
  }
  return 0;
}

// Checks one player's whole plan: `landSites` distinct unhit launch cities, the side's
// five boats, and a target on the enemy side for every missile when it can aim.
void expectComputerPlan(int player, int landSites, bool aims) {
  SCOPED_TRACE("player " + std::to_string(player));
  int enemy = 3 - player;
  std::set<int> launchCities;
  for (int slot = 1; slot <= landSlots; ++slot) {
    const LaunchSite& site = sites(player, slot);
    // Names of land slots must be fifteen zero bytes, not blanks, whether the slot is used or not.
    EXPECT_EQ(site.name, (std::array<char, 15>{})) << "slot " << slot;
    if (slot > landSites) {
      EXPECT_EQ(site.x + site.y, 0) << "slot " << slot;
      EXPECT_EQ(targets(player, slot).side, 0) << "slot " << slot;
      continue;
    }
    int number = launchCity(player, slot);
    ASSERT_NE(number, 0) << "slot " << slot;
    EXPECT_EQ(cities(player, number).status, 0) << "slot " << slot;
    launchCities.insert(number);
  }
  // The set drops repeats, so its size equals landSites only when no city was chosen twice.
  EXPECT_EQ(launchCities.size(), static_cast<size_t>(landSites));
  const char* const* boats = player == 1 ? natoBoats : wtoBoats;
  for (int slot = landSlots + 1; slot <= planSlots; ++slot) {
    EXPECT_EQ(trimmedName(sites(player, slot).name), boats[slot - landSlots - 1]);
  }
  for (int slot = 1; slot <= planSlots; ++slot) {
    // Land slots without a site were checked above to have no target; the boats after them must
    // still aim.
    if (slot > landSites && slot <= landSlots) continue;
    const Target& target = targets(player, slot);
    if (!aims) {
      EXPECT_EQ(target.side + target.cityNumber, 0) << "slot " << slot;
      continue;
    }
    ASSERT_EQ(target.side, enemy) << "slot " << slot;
    ASSERT_GE(target.cityNumber, 1) << "slot " << slot;
    // The range is asserted, not just expected, because the number indexes the enemy's cities
    // next.
    ASSERT_LE(target.cityNumber, cityCount(enemy)) << "slot " << slot;
    const City& city = cities(enemy, target.cityNumber);
    EXPECT_EQ(target.name, city.name) << "slot " << slot;
    EXPECT_EQ(target.x, city.x) << "slot " << slot;
    EXPECT_EQ(target.y, city.y) << "slot " << slot;
    // A city hit earlier may have fewer survivors than its population, so only unhit targets are
    // compared.
    if (city.status == 0) {
      EXPECT_EQ(city.survivors, city.population) << "slot " << slot;
    }
  }
}

class ComputerPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSideCities(sideNato, numberedCities("N", 30));
    setSideCities(sideWto, numberedCities("W", 24));
    setSideCities(sideNeutral, numberedCities("Q", 12));
    createPlanTables();
  }
};

TEST_F(ComputerPlanTest, PlansBothSidesInTheFirstAndTheSecondStrike) {
  for (double seed : {1.0, 2.5, 77.0}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The framework calls SetUp once per test, so it is repeated here to remove the hits marked
    // for the previous seed.
    SetUp();
    planBothByComputer(seed);
    expectComputerPlan(1, 10, true);
    expectComputerPlan(2, 10, true);

    // Second strike: a third of each side was hit; the plan starts from cleared tables.
    for (int number = 1; number <= 30; number += 3) cities(sideNato, number).status = 1;
    // This hits eight of 24 cities and the loop above ten of 30; the 16 and 20 left are still
    // enough for ten land sites each.
    for (int number = 2; number <= 24; number += 3) cities(sideWto, number).status = 1;
    resetPlanTables();
    planBothByComputer(seed + 1);
    expectComputerPlan(1, 10, true);
    expectComputerPlan(2, 10, true);
  }
}

TEST_F(ComputerPlanTest, NeverAimsAtNeutralOrOwnCities) {
  planBothByComputer(5);
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) EXPECT_EQ(targets(player, slot).side, 3 - player);
  }
  for (int number = 1; number <= cityCount(sideNeutral); ++number) {
    EXPECT_EQ(cities(sideNeutral, number).survivors, 7) << "neutral city " << number;
  }
}

TEST_F(ComputerPlanTest, SideOfExactlyTenUsesEveryCity) {
  setSideCities(sideWto, numberedCities("W", 10));
  planBothByComputer(3);
  expectComputerPlan(2, 10, true);
}

TEST_F(ComputerPlanTest, HitTargetKeepsItsReducedSurvivors) {
  // With a single enemy city, every NATO missile has to aim at one that is already hit. Resetting
  // its survivors to the population while aiming would lose the 1250.
  setSideCities(sideWto, {{"Minsk", 10, 10, 5000, 1}});
  cities(sideWto, 1).survivors = 1250;
  planBothByComputer(4);
  for (int slot = 1; slot <= planSlots; ++slot) EXPECT_EQ(targets(1, slot).cityNumber, 1);
  EXPECT_EQ(cities(sideWto, 1).survivors, 1250);
}

struct ShortSideCase {
  const char* what;
  int natoCities, natoHit, wtoCities;
  // The unhit cities, at most ten: 6 - 2 = 4. It is 0 when the enemy has no city to aim at, even
  // with 30 cities of its own.
  int natoSites;  // land sites NATO's plan gets
  bool natoAims;
};

TEST_F(ComputerPlanTest, ShortSidesPlanWhatExistsAndLeaveTheRestWithoutMissile) {
  const ShortSideCase cases[] = {
      {"four cities left after hits", 6, 2, 24, 4, true},
      {"one city", 1, 0, 24, 1, true},
      {"every city hit", 5, 5, 24, 0, true},
      {"no city at all", 0, 0, 24, 0, true},
      {"an enemy without cities", 30, 0, 0, 0, false},
  };
  for (const ShortSideCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    setSideCities(sideNato, numberedCities("N", c.natoCities));
    for (int number = 1; number <= c.natoHit; ++number) cities(sideNato, number).status = 1;
    setSideCities(sideWto, numberedCities("W", c.wtoCities));
    planBothByComputer(9);
    expectComputerPlan(1, c.natoSites, c.natoAims);
    // The WTO still gets its own boats; with no NATO city it draws no site either.
    bool wtoAims = c.natoCities > 0;
    // Hit cities remain targets, so five hit NATO cities still let the WTO aim. In the last case
    // the WTO has no land site, min(10, 0) = 0, but its boats aim at NATO's 30 cities.
    expectComputerPlan(2, wtoAims ? std::min(10, c.wtoCities) : 0, wtoAims);
  }
}

}  // namespace
