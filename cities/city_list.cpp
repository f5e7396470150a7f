#include "cities/city_list.h"

#include <string>

#include "cities/city_table.h"
#include "display/services.h"
#include "shell/recovery.h"

namespace {

// "Neatral" is the game's own spelling and is kept.
constexpr const char* sideHeadings[] = {"     NATO Cities", "     WTO Cities",
                                        "     Neatral Cities"};

// One printer line; a printer fault shows the error box and the same line is sent again.
void printLine(const std::string& text) {
  recovering([&] { printerLine(text); });
}

}  // namespace

void printCityList() {
  for (int side = 1; side <= 3; ++side) {
    printLine("");
    printLine(sideHeadings[side - 1]);
    printLine("Name            Population");
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      std::string name(city.name.data(), city.name.size());
      recovering([&] {
        printerLine("& #########,", {name, static_cast<long long>(city.population)});
      });
    }
  }
}
