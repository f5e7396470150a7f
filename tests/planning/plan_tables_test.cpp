
/*
 * Checks the two things the plan tables hold between calls: the position in the sequence of ten
 * boats, and the site and target slots of both players. Both tests create the tables first, change
 * that state, and then look at what a reset leaves.
 */
#include "planning/plan_tables.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlanTables, HandsOutNatoBoatsThenWtoBoatsAndStartsAgainAfterReset) {
  createPlanTables();
  const SubmarineRow expected[] = {
      {"SSBN Ohio", 200, 130},     {"SSBN Michigan", 190, 140}, {"SSBN Florida", 180, 150},
      {"SSBN Lafayette", 300, 70}, {"SSBN Alabama", 290, 100},  {"PLARB Omsk", 210, 135},
      {"PLARB Ufa", 75, 110},      {"PLARB Gorki", 330, 30},    {"PLARB Minsk", 350, 35},
      {"PLARB Krakow", 590, 80},
  };
  for (const SubmarineRow& row : expected) {
    SubmarineRow got = nextSubmarine();
    EXPECT_EQ(got.name, row.name);
    EXPECT_EQ(got.x, row.x) << row.name;
    EXPECT_EQ(got.y, row.y) << row.name;
  }
  // Resets once after all ten boats were drawn and once after only two, so the return to the first
  // boat does not depend on how far the sequence had got.
  resetPlanTables();
  nextSubmarine();
  nextSubmarine();
  resetPlanTables();
  EXPECT_EQ(nextSubmarine().name, "SSBN Ohio");
}

TEST(PlanTables, ResetLeavesEverySlotOfBothPlayersZero) {
  createPlanTables();
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      // Puts a value other than zero in each field, so that a field the reset misses shows up
      // below.
      sites(player, slot) = LaunchSite{{'A'}, 5, 6, 1};
      targets(player, slot) = Target{{'B'}, 7, 8, 2, 9};
    }
  }
  resetPlanTables();
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      const LaunchSite& site = sites(player, slot);
      const Target& target = targets(player, slot);
      EXPECT_EQ(site.name, (std::array<char, 15>{}));
      EXPECT_EQ(site.x + site.y + site.status, 0);
      EXPECT_EQ(target.name, (std::array<char, 15>{}));
      EXPECT_EQ(target.x + target.y + target.side + target.cityNumber, 0);
    }
  }
}
