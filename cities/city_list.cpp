/*
 * Prints each side's cities in table order under a blank line, a heading and the column titles. It
 * only reads the city table, so that must be filled first; a side without cities gets its headings
 * alone.
 */
#include "cities/city_list.h"

#include <string>

#include "cities/city_table.h"
#include "pc/printer.h"

namespace {

// "Neatral" is the game's own spelling and is kept.
constexpr const char* sideHeadings[] = {"     NATO Cities", "     WTO Cities",
                                        "     Neatral Cities"};

}  // namespace

void printCityList() {
  for (int side = 1; side <= 3; ++side) {
    pc::printerLine("");
    pc::printerLine(sideHeadings[side - 1]);
    pc::printerLine("Name            Population");
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      // The name is built from its size because the array has no terminator.
      std::string name(city.name.data(), city.name.size());
      pc::printerLine("& #########,", {name, static_cast<long long>(city.population)});
    }
  }
}
