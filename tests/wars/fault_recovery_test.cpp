// Device faults met by the game's own operations: the error box shows, and after a key
// the failed operation goes on as if nothing had happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities/city_list.h"
#include "cities/city_table.h"
#include "display/picture.h"
#include "display/services.h"
#include "host/headless/headless_host.h"
#include "shell/recovery.h"
#include "tests/support/game_folder.h"

namespace {

void placeCity(int side, int number, const std::string& name, int32_t population) {
  City& city = cities(side, number);
  city.name.fill(' ');
  name.copy(city.name.data(), city.name.size());
  city.population = population;
}

// The printed city list of a small world, with the printer failing `failures` times.
std::vector<std::string> printedList(int failures) {
  createCityTable();
  cityCount(1) = 2;
  placeCity(1, 1, "Amsterdam", 1'100'000);
  placeCity(1, 2, "Boston", 4'200'000);
  cityCount(2) = 1;
  placeCity(2, 1, "Minsk", 1'600'000);
  cityCount(3) = 1;
  placeCity(3, 1, "Lima", 8'000'000);
  HeadlessHost host;
  host.failPrinter(errOutOfPaper, failures);
  host.queueKeys(std::string(failures, ' '));  // one key closes each box
  EXPECT_EQ(runHeadless(host,
                        [] {
                          setScreenMode(9);
                          printCityList();
                          EXPECT_EQ(readKey(), "") << "each key closed a box";
                        }),
            0);
  EXPECT_TRUE(host.scriptFinished()) << "every box was shown and closed";
  createCityTable();
  return host.printerLines();
}

TEST(FaultRecovery, APrinterFailingTwiceGoesOnWithTheFailingLine) {
  lastErrorCode = 0;
  const std::vector<std::string> clean = printedList(0);
  ASSERT_EQ(clean.size(), 3u * 3 + 4);
  EXPECT_EQ(lastErrorCode, 0);
  EXPECT_EQ(printedList(2), clean) << "no line lost or doubled";
  EXPECT_EQ(lastErrorText, "Out of paper");
}

// The visible page after showing WORLD.SGF with the fault injected, or without one.
std::vector<uint8_t> worldPictureShown(const std::string& operation, int number) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.limitSeconds = 60;
  HeadlessHost host(options);
  if (number) {
    host.failFileOperation(operation, "WORLD.SGF", number, 1);
    host.queueKeys(" ");
  }
  int attempts = 0;
  runHeadless(host, [&] {
    setScreenMode(9);
    recovering([&] {
      ++attempts;
      showPicture("WORLD.SGF");
    });
    EXPECT_EQ(readKey(), "") << "the key closed the box";
  });
  EXPECT_EQ(attempts, number ? 2 : 1) << operation;
  const DisplayState& display = displayState();
  return display.pages[display.visiblePage];
}

TEST(FaultRecovery, AWorldPictureThatFailsOnceIsShownFromItsStart) {
  struct Case {
    const char* operation;
    int number;
    const char* message;
  };
  const std::vector<uint8_t> clean = worldPictureShown("", 0);
  for (const Case& c : {Case{"open", errDiskNotReady, "Disk not ready"},
                        Case{"read", errDeviceIoError, "Device I/O error"}}) {
    EXPECT_EQ(worldPictureShown(c.operation, c.number), clean) << c.operation;
    EXPECT_EQ(lastErrorText, c.message);
  }
}

TEST(FaultRecovery, ACityFileReadFailingOnceLoadsTheWholeWorld) {
  auto loaded = [](int failures) {
    GameFolder folder;
    HeadlessHost host;
    if (failures) host.failFileOperation("read", "WTO.CTY", 72 /* Disk media error */, failures);
    host.queueKeys(std::string(failures, ' '));
    std::vector<std::string> names;
    EXPECT_EQ(runHeadless(host,
                          [&] {
                            setScreenMode(9);
                            createCityTable();
                            loadCityDatabase();
                          }),
              0);
    for (int side = 1; side <= 3; ++side) {
      for (int number = 1; number <= cityCount(side); ++number)
        names.emplace_back(cities(side, number).name.begin(), cities(side, number).name.end());
    }
    createCityTable();
    return names;
  };
  const std::vector<std::string> clean = loaded(0);
  ASSERT_FALSE(clean.empty());
  // The other files stay open while the failed read is tried again.
  EXPECT_EQ(loaded(1), clean);
  EXPECT_EQ(lastErrorText, "Disk media error");
}

}  // namespace
