/*
 * Turns the dead of both sides' hit cities into a score, and a score into a rank title. Killing
 * the enemy raises the score above 5000 and losing one's own people lowers it.
 */
#include "scoring/score.h"

#include <array>
#include <cmath>

#include "cities/city_table.h"

namespace {

const std::array<std::string, 19> rankTitles = {
    "Recruit       ", "Private       ", "Pvt. 1st Class", "Corporal      ", "Sergeant      ",
    "Staff Sergeant", "Sgt. 1st Class", "Master Sgt.   ", "2nd Lieutenant", "1st Lieutenant",
    "Captain       ", "Major         ", "Lt. Colonel   ", "Colonel       ", "Brig. General ",
    "Major General ", "Lt. General   ", "General       ", "Super Nuker   ",
};

constexpr double scorePerRank = 1725.0;

// People killed in the side's cities hit in this war.
int64_t casualtiesOf(int side) {
  int64_t dead = 0;
  for (int number = 1; number <= cityCount(side); ++number) {
    const City& city = cities(side, number);
    if (city.status == 1) dead += int64_t{city.population} - city.survivors;
  }
  return dead;
}

}  // namespace

int16_t scoreFromCasualties(int64_t enemyCasualties, int64_t ownCasualties) {
  // 12,500,000 enemy and 3,000,000 own dead give 9500 + 5000 = 14500. The limits are applied while
  // it is still a double, since the cast to 16 bits could not hold larger values.
  double score =
      std::nearbyint(static_cast<double>(enemyCasualties - ownCasualties) / 1000.0 + 5000.0);
  if (score < 0) return 0;
  if (score > highestScore) return highestScore;
  return static_cast<int16_t>(score);
}

int16_t warScore(int side) {
  int enemy = side == 1 ? 2 : 1;
  return scoreFromCasualties(casualtiesOf(enemy), casualtiesOf(side));
}

const std::string& rankTitle(int16_t score) {
  // A score of 5000 gives floor(2.89) + 1 = 3, the third title. The highest score, 32767, gives 18
  // + 1 = 19, just the last one, so a higher limit or smaller step would overrun the array.
  int rank = static_cast<int>(std::floor(score / scorePerRank)) + 1;
  if (rank < 1) rank = 1;
  return rankTitles[rank - 1];
}
