#pragma once
// A hand-made world for the strike tests: cities placed by number and missiles
// planned slot by slot, the way the planners leave them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "cities/city_table.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "planning/plan_tables.h"

namespace strike_test {

// The strike screen's text band, as the strike sets it up.
inline void strikeScreen() {
  pc::setScreenMode(9);
  pc::setTextWindow(1, 10);
}

inline void clearPlans() {
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      sites(player, slot) = LaunchSite{};
      targets(player, slot) = Target{};
    }
  }
}

inline void clearWorld() {
  for (int side = 1; side <= 3; ++side) {
    cityCount(side) = 0;
    for (int number = 1; number <= maxCitiesPerSide; ++number) cities(side, number) = City{};
  }
  clearPlans();
}

inline std::array<char, 15> paddedName(const std::string& name) {
  std::array<char, 15> padded;
  padded.fill(' ');
  std::memcpy(padded.data(), name.data(), std::min<size_t>(name.size(), padded.size()));
  return padded;
}

// Adds city `number` of the side (map coordinates) and raises cityCount to it.
inline City& placeCity(int side, int number, const std::string& name, int x, int y,
                       int32_t population) {
  City& city = cities(side, number);
  city = City{};
  city.name = paddedName(name);
  city.x = static_cast<int16_t>(x);
  city.y = static_cast<int16_t>(y);
  city.population = city.survivors = population;
  if (cityCount(side) < number) cityCount(side) = static_cast<int16_t>(number);
  return city;
}

// A missile of the player from map point (x, y) at city `number` of `side`; like the
// planners, an untouched target's survivors start from its population.
inline void planMissile(int player, int slot, int x, int y, int side, int number) {
  LaunchSite& site = sites(player, slot);
  site = LaunchSite{};
  site.name = paddedName("Site");
  site.x = static_cast<int16_t>(x);
  site.y = static_cast<int16_t>(y);
  City& city = cities(side, number);
  if (city.status == 0) city.survivors = city.population;
  Target& target = targets(player, slot);
  target.name = city.name;
  target.x = city.x;
  target.y = city.y;
  target.side = static_cast<uint8_t>(side);
  target.cityNumber = static_cast<uint8_t>(number);
}

inline uint8_t visiblePixel(int x, int y) {
  const pc::DisplayState& display = pc::displayState();
  return display.pages[display.visiblePage][y * display.mode->width + x];
}

}  // namespace strike_test
