#pragma once
// Small city tables made by the planning tests.
#include <cstdint>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "planning/match_key.h"

struct TestCity {
  std::string name;
  int16_t x = 0, y = 0;
  int32_t population = 1000;
  uint8_t status = 0;
};

// Replaces one side's cities by the list; entries beyond it are cleared.
inline void setSideCities(int side, const std::vector<TestCity>& list) {
  for (int number = 1; number <= maxCitiesPerSide; ++number) cities(side, number) = City{};
  for (size_t k = 0; k < list.size(); ++k) {
    City& city = cities(side, static_cast<int>(k) + 1);
    city.name = paddedName(list[k].name);
    city.x = list[k].x;
    city.y = list[k].y;
    city.population = list[k].population;
    city.survivors = 7;  // stale from an earlier war: targeting must reset it
    city.status = list[k].status;
  }
  cityCount(side) = static_cast<int16_t>(list.size());
}

// `count` cities with distinct keys: prefix, two digits and a suffix ("N03ville").
inline std::vector<TestCity> numberedCities(const std::string& prefix, int count) {
  std::vector<TestCity> list;
  for (int k = 1; k <= count; ++k) {
    std::string digits = (k < 10 ? "0" : "") + std::to_string(k);
    list.push_back({prefix + digits + "ville", static_cast<int16_t>(k * 5),
                    static_cast<int16_t>(k * 2), 1000 * k});
  }
  return list;
}
