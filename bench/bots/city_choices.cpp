/*
 * Loads the three city files into the city table and reduces them to the lists from which random
 * plans are drawn. A city enters a list only if looking up the key of its name leads back to that
 * same city, so of several with one key at most one is kept. The lists hold just side and number,
 * so randomPlan needs neither the table nor the files.
 */
#include "bench/bots/city_choices.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cities/city_table.h"
#include "planning/match_key.h"

namespace {

// Indexed by side - 1, so the order has to follow the side numbers.
constexpr const char* cityFileNames[] = {"NATO.CTY", "WTO.CTY", "CITY.CTY"};

void loadSide(const std::filesystem::path& folder, int side) {
  const std::filesystem::path path = folder / cityFileNames[side - 1];
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read the city file " + path.string());
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  // Records beyond maxCitiesPerSide are ignored; the resize below cuts them off.
  const int count =
      std::min<int32_t>(cityRecordCount(static_cast<int32_t>(bytes.size())), maxCitiesPerSide);
  bytes.resize(static_cast<size_t>(count) * cityRecordBytes);  // a short last record reads as zeros
  for (int number = 1; number <= count; ++number) {
    cities(side, number) = decodeCity(std::span<const uint8_t, cityRecordBytes>(
        &bytes[(number - 1) * cityRecordBytes], cityRecordBytes));
  }
  cityCount(side) = static_cast<int16_t>(count);
}

std::string keyOf(int side, int number) {
  return matchKey(nameText(cities(side, number).name));
}

}  // namespace

CityChoices readCityChoices(const std::filesystem::path& folder) {
  createCityTable();
  for (int side = sideNato; side <= sideNeutral; ++side) loadSide(folder, side);
  CityChoices choices;
  for (int seat = 1; seat <= 2; ++seat) {
    for (int number = 1; number <= cityCount(seat); ++number) {
      if (firstCityWithKey(seat, keyOf(seat, number)) == number) {
        choices.launch[seat - 1].push_back({seat, number});
      }
    }
    for (int side = sideNato; side <= sideNeutral; ++side) {
      // A seat's number is also the number of its own side.
      if (side == seat) continue;
      for (int number = 1; number <= cityCount(side); ++number) {
        // This lookup is given no side, so a namesake on another side, the seat's own included,
        // can keep a city out.
        const CityRef first = firstCityOnAnySide(keyOf(side, number));
        if (first.side == side && first.number == number)
          choices.aim[seat - 1].push_back({side, number});
      }
    }
  }
  createCityTable();
  return choices;
}

protocol::PlanBody randomPlan(const CityChoices& choices, int seat,
                              const std::vector<protocol::CityRef>& hit, std::mt19937& random) {
  std::vector<protocol::CityRef> free;
  for (const protocol::CityRef& city : choices.launch[seat - 1]) {
    if (std::find(hit.begin(), hit.end(), city) == hit.end()) free.push_back(city);
  }
  // Shuffling and then cutting to length draws launch cities at random without repeats; targets
  // may repeat.
  std::shuffle(free.begin(), free.end(), random);
  protocol::PlanBody plan;
  const std::vector<protocol::CityRef>& aim = choices.aim[seat - 1];
  if (aim.empty()) return plan;  // nothing to aim at: no missile at all
  free.resize(std::min<size_t>(free.size(), protocol::landSites));
  plan.sites = free;
  std::uniform_int_distribution<size_t> pick(0, aim.size() - 1);
  for (int slot = 0; slot < protocol::missileSlots; ++slot) {
    // With 7 cities left for the ten land sites, slots 0 to 6 are armed, 7 to 9 stay empty and the
    // submarines from slot 10 on are armed regardless.
    const bool armed = slot < static_cast<int>(plan.sites.size()) || slot >= protocol::landSites;
    if (armed) plan.targets[slot] = aim[pick(random)];
  }
  return plan;
}
