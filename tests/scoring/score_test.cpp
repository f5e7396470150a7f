
#include "scoring/score.h"

#include <gtest/gtest.h>

#include "cities/city_table.h"

namespace {

TEST(Score, CasualtyDifferenceInThousandsAroundFiveThousand) {
  struct Case {
    int64_t enemy, own;
    int16_t score;
  };
  const Case cases[] = {
      {0, 0, 5000},
      {3'000'000, 3'000'000, 5000},
      {1'500'000, 0, 6500},
      {500, 0, 5000},   // 5000.5 goes to the even neighbour
      {1500, 0, 5002},  // 5001.5 likewise
      {2499, 0, 5002},
      {0, 4'999'499, 1},
      {0, 4'999'500, 0},
      {0, 5'000'000, 0},
      {0, 40'000'000, 0},           // far below the 16-bit range: held to 0
      {27'767'499, 0, 32767},       // the highest score that still fits
      {27'767'500, 0, 32767},       // 32768 would overflow: held to 32767
      {3'000'000'000LL, 0, 32767},  // more than 32-bit casualties
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scoreFromCasualties(c.enemy, c.own), c.score) << c.enemy << " - " << c.own;
  }
}

TEST(Score, RankTitleByBandsOf1725) {
  struct Case {
    int16_t score;
    const char* title;
  };
  const Case cases[] = {
      {0, "Recruit       "},
      {1724, "Recruit       "},
      {1725, "Private       "},
      {5000, "Pvt. 1st Class"},
      {6500, "Corporal      "},
      {13799, "Master Sgt.   "},
      {13800, "2nd Lieutenant"},
      {31049, "General       "},
      {31050, "Super Nuker   "},
      {32767, "Super Nuker   "},
      {-1, "Recruit       "},  // a stored negative score: below the
                               // first rank
      {-32768, "Recruit       "},
  };
  for (const Case& c : cases) EXPECT_EQ(rankTitle(c.score), c.title) << c.score;
}

TEST(Score, WarScoreCountsOnlyHitCitiesOfTheTwoPlayers) {
  createCityTable();
  auto place = [](int side, int number, int32_t population, int32_t survivors, uint8_t status) {
    City& city = cities(side, number);
    city.population = population;
    city.survivors = survivors;
    city.status = status;
  };
  cityCount(1) = 2;
  cityCount(2) = 2;
  cityCount(3) = 1;
  place(1, 1, 1'000'000, 250'000, 1);  // 750,000 dead
  place(1, 2, 2'000'000, 0, 0);        // untouched: its survivors mean nothing
  place(2, 1, 4'000'000, 1'000'000, 1);
  place(2, 2, 500'000, 250'000, 1);  // 3,250,000 dead in all
  place(3, 1, 9'000'000, 0, 1);      // neutral dead do not count
  EXPECT_EQ(warScore(1), 7500);
  EXPECT_EQ(warScore(2), 2500);
  createCityTable();
}

}  // namespace
