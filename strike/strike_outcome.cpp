#include "strike/strike_outcome.h"

#include "planning/plan_tables.h"

void strikeCity(City& city) {
  city.survivors >>= 1;  // the floor of half, also for an odd number
  city.status = 1;
}

void resolveStrike() {
  // Halving commutes, so the order of the hits, which the flight sets, does not matter.
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      const Target& target = targets(player, slot);
      if (target.side == 0 || sites(player, slot).status != 0) continue;
      strikeCity(cities(target.side, target.cityNumber));
      sites(player, slot).status = 1;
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
