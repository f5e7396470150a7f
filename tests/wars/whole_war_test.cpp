// Whole wars played from the main menu by the scripts in tests/wars, with the screens
// that matter compared against golden files and the Top 10 file checked byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "planning/plan_tables.h"
#include "tests/scoring/top_ten_bytes.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/wars/checkpoint_host.h"

namespace {

namespace fs = std::filesystem;

std::string readScript(const std::string& name) {
  return fileText(fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / name);
}

// Ten places of score 0: any scored war would enter it and change the file.
std::vector<uint8_t> tableOfNobodies() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 10; ++i) {
    std::vector<uint8_t> one = topTenRecord("Nobody", 0);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// The score on the "Your score is" line of the screen, or -1.
int shownScore(const std::string& screen) {
  const std::string label = "Your score is ";
  size_t at = screen.find(label);
  if (at == std::string::npos) return -1;
  return std::stoi(screen.substr(at + label.size()));
}

// What is not empty in the plan tables; the submarines must be handed out afresh.
std::string planLeftBehind() {
  std::string faults;
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      const LaunchSite& site = sites(player, slot);
      const Target& target = targets(player, slot);
      if (site.name != decltype(site.name){} || site.x || site.y || site.status ||
          target.name != decltype(target.name){} || target.x || target.y || target.side ||
          target.cityNumber)
        faults += "plan slot " + std::to_string(slot) + " of player " + std::to_string(player) +
                  " not empty\n";
    }
  }
  if (nextSubmarine().name != "SSBN Ohio") faults += "the submarines not handed out afresh\n";
  resetPlanTables();  // undoes the look at the submarine list
  return faults;
}

int citiesHit() {
  int hit = 0;
  for (int side = 1; side <= 3; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) hit += cities(side, number).status;
  }
  return hit;
}

struct WarCase {
  const char* script;
  // Screens compared with golden files, in the order they appear: (text on it, golden).
  std::vector<std::pair<std::string, std::string>> screens;
  bool prefilledTopTen;    // false: no "TOP10.DAT" before the war
  std::string scoredName;  // the name stored by scoring; empty: the war is not scored
  bool mouse;              // a mouse driver is present
};

void PrintTo(const WarCase& war, std::ostream* out) {
  *out << war.script;
}

class WholeWar : public testing::TestWithParam<WarCase> {};

TEST_P(WholeWar, PlaysThroughAndLeavesTheRightTopTen) {
  const WarCase& war = GetParam();
  GameFolder folder;
  if (war.prefilledTopTen) folder.writeFile("TOP10.DAT", tableOfNobodies());

  HeadlessHost::Options options;
  options.seed = 1;
  options.mouse = war.mouse;
  CheckpointHost host(options);
  int score = -1;
  for (const auto& [marker, golden] : war.screens) {
    host.at(marker, [&, marker = marker, golden = golden] {
      expectGoldenScreen(golden);
      if (marker == "What is your name ?") score = shownScore(host.screenText());
      if (marker == "Proceed with second strike ?") {
        EXPECT_EQ(planLeftBehind(), "") << "the plan of the first strike is cleared";
        EXPECT_GT(citiesHit(), 0) << "the hits of the first strike stay";
      }
    });
  }
  // Back at the menu, the war has left nothing behind.
  std::string leftBehind = "not checked";
  host.at("Enter number of option", [&] {
    leftBehind = planLeftBehind();
    if (citiesHit() != 0) leftBehind += "cities still hit\n";
  });
  host.setScript(readScript(war.script));

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runHeadless(host), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_TRUE(host.scriptFinished());
  EXPECT_EQ(host.unreached(), "");
  EXPECT_EQ(leftBehind, "");
  if (!war.scoredName.empty()) {
    ASSERT_GE(score, 0);
    std::vector<uint8_t> expected = topTenRecord(war.scoredName, score);
    expected.resize(220, 0);
    EXPECT_EQ(folder.readFile("TOP10.DAT"), expected);
  } else if (war.prefilledTopTen) {
    EXPECT_EQ(folder.readFile("TOP10.DAT"), tableOfNobodies());
  } else {
    EXPECT_FALSE(fs::exists("TOP10.DAT"));
  }
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(seconds, 5.0) << "the whole run, headless";
#endif
  RecordProperty("seconds", std::to_string(seconds));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WholeWar,
    testing::Values(
        WarCase{"nato.script",
                {{"Total Neatral Deaths are", "wars_nato_first_totals"},
                 {"Proceed with second strike ?", "wars_question"},
                 {"Total Neatral Deaths are", "wars_nato_second_totals"},
                 {"What is your name ?", "wars_nato_score"},
                 {"The Top 10", "wars_nato_top10"}},
                false,
                "Anna",
                false},
        WarCase{"wto.script",
                {{"Total Neatral Deaths are", "wars_wto_second_totals"},
                 {"What is your name ?", "wars_wto_score"},
                 {"The Top 10", "wars_wto_top10"}},
                false,
                "Boris Alexandrovich ",
                false},
        WarCase{"two_players.script",
                {{"Total Neatral Deaths are", "wars_two_players_first_totals"},
                 {"Total Neatral Deaths are", "wars_two_players_second_totals"}},
                true,
                "",
                false},
        WarCase{"two_devices.script",
                {{"Total Neatral Deaths are", "wars_two_players_first_totals"}},
                true,
                "",
                true},
        WarCase{"ended_early.script", {{"Are you sure ?", "wars_are_you_sure"}}, false, "", false},
        WarCase{"other_replies.script",
                {{"Proceed with second strike ?", "wars_question"},
                 {"Proceed with second strike ?", "wars_question"},
                 {"Are you sure ?", "wars_are_you_sure_no"}},
                true,
                "",
                false},
        WarCase{
            "two_wars.script",
            {{"What is your name ?", "wars_nato_score"}, {"Are you sure ?", "wars_are_you_sure"}},
            false,
            "Anna",
            false}),
    [](const testing::TestParamInfo<WarCase>& info) {
      std::string name = info.param.script;
      name = name.substr(0, name.find('.'));
      name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
      return name;
    });

}  // namespace
