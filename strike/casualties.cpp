/*
 * Works out the dead from the city table at each call, so no running count has to be kept in step
 * with the hits.
 */
#include "strike/casualties.h"

#include <array>

#include "cities/city_table.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "strike/side_colours.h"

namespace {

// "Neatral" is the game's own spelling, kept on purpose.
constexpr std::array<const char*, 3> totalLabels{
    "Total  NATO  Deaths  are ", "Total   WTO  Deaths  are ", "Total Neatral Deaths are "};

}  // namespace

int32_t sideDeaths(int side) {
  int32_t deaths = 0;
  for (int number = 1; number <= cityCount(side); ++number) {
    const City& city = cities(side, number);
    // A city struck twice counts once with its combined loss: 1000 people go to 500, then 250
    // survivors, adding 750.
    if (city.status == 1) deaths += city.population - city.survivors;
  }
  return deaths;
}

void printCasualtyTotals() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    pc::setColor(reportColour(side));
    pc::printUsing("& ###########,", {totalLabels[side - 1], sideDeaths(side)}, true);
  }
}
