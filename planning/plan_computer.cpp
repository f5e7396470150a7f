#include "planning/plan_computer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "cities/city_table.h"
#include "pc/random.h"
#include "planning/match_key.h"
#include "planning/plan_tables.h"

namespace {

// A city number of the side from 1 to cityCount(side), all equally likely.
int randomCity(int side) {
  const float draw = pc::randomUnit();
  return static_cast<int>(std::floor(cityCount(side) * static_cast<double>(draw))) + 1;
}

int unhitCities(int side) {
  int count = 0;
  for (int number = 1; number <= cityCount(side); ++number) {
    if (cities(side, number).status == 0) ++count;
  }
  return count;
}

}  // namespace

// With fewer than ten unhit own cities only those become launch sites; with no enemy
// city nothing is aimed and no site is drawn. Slots left out keep target side 0.
void planComputer(int player) {
  int enemy = 3 - player;
  bool canAim = cityCount(enemy) > 0;
  int wanted = canAim ? std::min(landSlots, unhitCities(player)) : 0;
  std::array<int, landSlots> chosen{};
  for (int slot = 1; slot <= planSlots; ++slot) {
    LaunchSite& site = sites(player, slot);
    if (slot <= landSlots) {
      if (slot > wanted) continue;
      int number = randomCity(player);
      while (std::find(chosen.begin(), chosen.end(), number) != chosen.end() ||
             cities(player, number).status == 1) {
        number = randomCity(player);
      }
      site.x = cities(player, number).x;
      site.y = cities(player, number).y;
      chosen[slot - 1] = number;
    } else {
      SubmarineRow row = nextSubmarine();
      site.name = paddedName(row.name);
      site.x = row.x;
      site.y = row.y;
      if (!canAim) continue;
    }
    int number = randomCity(enemy);
    City& city = cities(enemy, number);
    Target& target = targets(player, slot);
    target.name = city.name;
    target.x = city.x;
    target.y = city.y;
    if (city.status == 0) city.survivors = city.population;
    target.cityNumber = static_cast<uint8_t>(number);
    target.side = static_cast<uint8_t>(enemy);
  }
}
