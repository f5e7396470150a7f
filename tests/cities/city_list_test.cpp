
#include "cities/city_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "shell/error_box.h"
#include "tests/support/game_folder.h"
#include "tests/support/golden.h"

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

// A printer that runs out of paper once, at the given line.
class JammedPrinter : public HeadlessHost {
 public:
  explicit JammedPrinter(int failingLine) : failingLine(failingLine) {}
  void printLine(const std::string& text) override {
    if (++lines == failingLine) throw pc::RuntimeError(pc::errOutOfPaper);
    HeadlessHost::printLine(text);
  }

 private:
  int failingLine, lines = 0;
};

TEST(CityList, APrinterFaultShowsTheBoxAndPrintingGoesOnWithTheFailedLine) {
  smallWorld();
  for (int failingLine : {2, 5}) {  // a heading, a city line
    JammedPrinter host(failingLine);
    host.queueKeys(" ");  // the key that closes the error box
    lastErrorCode = 0;
    EXPECT_EQ(runHeadless(host,
                          [] {
                            installErrorBox();
                            pc::setScreenMode(9);
                            printCityList();
                          }),
              0);
    EXPECT_EQ(lastErrorCode, pc::errOutOfPaper);
    expectGoldenText("cities_list_small", joinedLines(host.printerLines()));
  }
}

// Main menu option 4 on the shipped data: the game prints the list and is quit again.
TEST(CityList, MenuOption4PrintsTheWholeDatabase) {
  GameFolder folder;
  HeadlessHost host;
  host.setScript(
      "key enter\n"  // past the welcome picture
      "expect Enter number of option\n"
      "line 4\n"
      "expect Enter number of option\n"
      "line 6\n"
      "expect Do you really\n"
      "line y\n");
  EXPECT_EQ(runHeadless(host), 0);
  EXPECT_TRUE(host.scriptFinished());
  EXPECT_EQ(host.printerLines().size(), 9u + cityCount(1) + cityCount(2) + cityCount(3));
  expectGoldenText("cities_list_data", joinedLines(host.printerLines()));
}

}  // namespace
