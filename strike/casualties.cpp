/*
 * Prints one death total per side, walking the side numbers from NATO to neutral; they must start
 * at 1 without gaps, because side - 1 picks the label.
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

void printCasualtyTotals() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    pc::setColor(reportColour(side));
    pc::printUsing("& ###########,", {totalLabels[side - 1], sideDeaths(side)}, true);
  }
}
