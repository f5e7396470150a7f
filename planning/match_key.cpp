#include "planning/match_key.h"

#include <algorithm>
#include <vector>

#include "cities/city_table.h"

std::string matchKey(std::string_view text) {
  std::string key(text.substr(0, 5));
  key.resize(5, ' ');
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::string nameText(const std::array<char, 15>& name) {
  return {name.begin(), name.end()};
}

std::string trimmedName(const std::array<char, 15>& name) {
  std::string text = nameText(name);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::array<char, 15> paddedName(std::string_view text) {
  std::array<char, 15> name;
  name.fill(' ');
  text.copy(name.data(), name.size());
  return name;
}

int firstCityWithKey(int side, const std::string& key) {
  for (int number = 1; number <= cityCount(side); ++number) {
    if (matchKey(nameText(cities(side, number).name)) == key) return number;
  }
  return 0;
}

int choosableLaunchCities(int side) {
  int count = 0;
  for (int number = 1; number <= cityCount(side); ++number) {
    const City& city = cities(side, number);
    if (city.status == 0 && firstCityWithKey(side, matchKey(nameText(city.name))) == number) {
      ++count;
    }
  }
  return count;
}

CityRef firstCityOnAnySide(const std::string& key) {
  for (int side = 1; side <= 3; ++side) {
    int number = firstCityWithKey(side, key);
    if (number != 0) return {side, number};
  }
  return {};
}

int aimableTargets(int player) {
  // Each city's key made once, in the order firstCityOnAnySide searches the cities, rather
  // than every key again for every city: the server checks this for every plan. A plain
  // list, not a hash map, keeps the page's engine small.
  std::vector<std::string> keys;
  std::vector<int> sides;
  for (int side = 1; side <= 3; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) {
      keys.push_back(matchKey(nameText(cities(side, number).name)));
      sides.push_back(side);
    }
  }
  int count = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (sides[k] == player) continue;
    // The first city with the same key is the one a typed name selects.
    const auto first = std::find(keys.begin(), keys.end(), keys[k]) - keys.begin();
    if (sides[first] != player) ++count;
  }
  return count;
}
