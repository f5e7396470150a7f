#include "cities/city_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

void addCity(int side, const char* name, int32_t population, int32_t survivors, uint8_t status) {
  int number = ++cityCount(side);
  City& city = cities(side, number);
  city.name.fill(' ');
  std::memcpy(city.name.data(), name, std::strlen(name));
  city.population = population;
  city.survivors = survivors;
  city.status = status;
}

// NATO with a full-width name and a hit city, no WTO cities, neutral cities at the
// edges of the population field.
void smallWorld() {
  createCityTable();
  addCity(1, "Oslo", 8000000, 8000000, 0);
  addCity(1, "Karl-Marx-Stadt", 246334, 123167, 1);  // printed with its population
  addCity(3, "Nowhere", 0, 0, 0);
  addCity(3, "Biggest", 999999999, 999999999, 0);
  addCity(3, "Megalopolis", 100000000, 100000000, 0);
}

TEST(CityList, PrintsThreeHeadedListsWithPopulationsInTheTemplate) {
  smallWorld();
  HeadlessHost host;
  EXPECT_EQ(runHeadless(host, [] { printCityList(); }), 0);
  expectGoldenText("cities_list_small", joinedLines(host.printerLines()));
}

}  // namespace
