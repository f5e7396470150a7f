// Device faults met by the game's own operations: the error box shows, and after a key
// the failed operation goes on as if nothing had happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities/city_database.h"
#include "cities/city_list.h"
#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "planning/plan_computer.h"
#include "planning/plan_tables.h"
#include "routines/picture.h"
#include "shell/error_box.h"
#include "strike/strike.h"
#include "tests/support/game_folder.h"
#include "tests/wars/checkpoint_host.h"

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
  host.failPrinter(pc::errOutOfPaper, failures);
  host.queueKeys(std::string(failures, ' '));  // one key closes each box
  EXPECT_EQ(runHeadless(host,
                        [] {
                          installErrorBox();
                          pc::setScreenMode(9);
                          printCityList();
                          EXPECT_EQ(pc::readKey(), "") << "each key closed a box";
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

// Counts the openings of one file: each is an attempt of the operation that reads it.
class OpenCounter : public HeadlessHost {
 public:
  OpenCounter(const std::string& name, Options options) : HeadlessHost(options), name(name) {}
  int opens = 0;
  int fileFault(const std::string& operation, const std::string& file) override {
    if (operation == "open" && file == name) ++opens;
    return HeadlessHost::fileFault(operation, file);
  }

 private:
  std::string name;
};

// The visible page after showing WORLD.SGF with the fault injected, or without one.
std::vector<uint8_t> worldPictureShown(const std::string& operation, int number) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.limitSeconds = 60;
  OpenCounter host("WORLD.SGF", options);
  if (number) {
    host.failFileOperation(operation, "WORLD.SGF", number, 1);
    host.queueKeys(" ");
  }
  runHeadless(host, [&] {
    installErrorBox();
    pc::setScreenMode(9);
    showPicture("WORLD.SGF");
    EXPECT_EQ(pc::readKey(), "") << "the key closed the box";
  });
  // A failed read opens the file again: the picture starts over.
  EXPECT_EQ(host.opens, number ? 2 : 1) << operation;
  const pc::DisplayState& display = pc::displayState();
  return display.pages[display.visiblePage];
}

TEST(FaultRecovery, AWorldPictureThatFailsOnceIsShownFromItsStart) {
  struct Case {
    const char* operation;
    int number;
    const char* message;
  };
  const std::vector<uint8_t> clean = worldPictureShown("", 0);
  for (const Case& c : {Case{"open", pc::errDiskNotReady, "Disk not ready"},
                        Case{"read", pc::errDeviceIoError, "Device I/O error"}}) {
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
                            installErrorBox();
                            pc::setScreenMode(9);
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

// A strike of computer plans on the shipped world, with `host` watching it.
int strikeOfComputerPlans(HeadlessHost& host) {
  return runHeadless(host, [] {
    installErrorBox();
    pc::setScreenMode(8);
    pc::seedRandom(0);  // the host replaces it by its seed
    createCityTable();
    loadCityDatabase();
    createPlanTables();
    planComputer(1);
    planComputer(2);
    runStrike();
  });
}

HeadlessHost::Options seeded() {
  HeadlessHost::Options options;
  options.seed = 5;
  options.limitSeconds = 300;
  return options;
}

TEST(FaultRecovery, AWorldMapInATwoColourModeShowsTheBoxForTheCityColours) {
  // A valid picture in mode 2 (640 x 200, colours 0 and 1): the cities' colour 12 is
  // refused. The cause cannot go away, so every key brings the box back.
  GameFolder folder;
  std::vector<uint8_t> picture{2};
  for (int y = 0; y < 200; ++y) picture.insert(picture.end(), {1, 255, 0, 255, 1, 133});
  picture.push_back(0);
  folder.writeFile("WORLD.SGF", picture);
  CheckpointHost host(seeded());
  int boxes = 0;
  for (int i = 0; i < 3; ++i) {
    host.at("Illegal function call", [&] {
      ++boxes;
      host.queueKeys(" ");
    });
  }
  EXPECT_EQ(strikeOfComputerPlans(host), 3) << "the box waits again, the game does not end";
  EXPECT_EQ(boxes, 3);
  EXPECT_EQ(pc::currentScreenMode(), 2);
  EXPECT_EQ(lastErrorText, "Illegal function call");
}

TEST(FaultRecovery, AWorldMapThatCannotBeOpenedAfterTheCountdownShowsTheBoxOnTheStarField) {
  // The countdown ends drawing on its hidden page; the box must be seen all the same.
  GameFolder folder;
  CheckpointHost host(seeded());
  host.failFileOperation("open", "WORLD.SGF", pc::errDiskNotReady, 1);
  host.at("Press any key when corrected", [&] {
    EXPECT_EQ(pc::currentScreenMode(), 7);
    host.queueKeys(" ");
  });
  host.setScript("expect Total Neatral Deaths are\ntype x\nexpect 1,010,101\ntype x\n");
  EXPECT_EQ(strikeOfComputerPlans(host), 0);
  EXPECT_EQ(host.unreached(), "");
  EXPECT_TRUE(host.scriptFinished()) << "the strike went on to its end";
  EXPECT_EQ(lastErrorText, "Disk not ready");
}

}  // namespace
