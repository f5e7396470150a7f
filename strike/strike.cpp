#include "strike/strike.h"

#include <array>

#include "cities/city_table.h"
#include "display/picture.h"
#include "display/services.h"
#include "shell/recovery.h"
#include "shell/utilities.h"
#include "strike/countdown.h"
#include "strike/flight.h"
#include "strike/replay.h"
#include "strike/side_colours.h"

namespace {

// Cities hit in the first strike of the war show as spots during the second.
void markEarlierHits() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      if (city.status != 1) continue;
      drawCircle(city.x, city.y + mapTop, 2, earlierHitColour);
      floodFill(city.x, city.y + mapTop, earlierHitColour, earlierHitColour);
    }
  }
}

int32_t sideDeaths(int side) {
  int32_t deaths = 0;
  for (int number = 1; number <= cityCount(side); ++number) {
    const City& city = cities(side, number);
    if (city.status == 1) deaths += city.population - city.survivors;
  }
  return deaths;
}

// "Neatral" is the game's own spelling, kept on purpose.
constexpr std::array<const char*, 3> totalLabels{
    "Total  NATO  Deaths  are ", "Total   WTO  Deaths  are ", "Total Neatral Deaths are "};

void printTotals() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    setColor(reportColour(side));
    printUsing("& ###########,", {totalLabels[side - 1], sideDeaths(side)}, true);
  }
}

}  // namespace

void runStrike() {
  recovering([] { runCountdown(); });
  recovering([] { showPicture("WORLD.SGF"); });
  plotCities();
  setTextWindow(1, 10);

  FlightState flight = startingFlight(calibrateSpeed(), timerSeconds());
  markEarlierHits();
  runFlight(flight);

  plotCities();
  printText("", true);
  printTotals();
  sleepSeconds(0);
  recovering([] { runReplay(); });
  clearScreen();
}
