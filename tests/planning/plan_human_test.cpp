/*
 * Runs the planning dialogue of a human player against a scripted headless host and checks what it
 * leaves in the shared city, launch site and target tables. A test fills the tables, builds a
 * script of typed answers and texts that must appear, lets plan() run the dialogue, and then reads
 * the tables, the screen or the recorded tones. Exit code 0 means the dialogue reached its end; 3
 * means the script ran out first, which many tests use on purpose to stop at a chosen question.
 * The tables outlive a run, so tests that loop over cases call SetUp() again before each one.
 */
#include "planning/plan_human.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "planning/match_key.h"
#include "planning/plan_tables.h"
#include "tests/planning/planning_fixture.h"
#include "tests/support/golden.h"

namespace {

// The position in the list is the city number the tests refer to. Frankfurt (13) and Frankenthal
// (14) share their first five letters, and Berlin West (12) shares them with the WTO's Berlin Ost,
// so moving a row changes the expected numbers below.
const std::vector<TestCity> natoCities = {
    {"Washington", 150, 110, 600000}, {"New York", 160, 100, 7000000},
    {"Chicago", 130, 95, 3000000},    {"Los Angeles", 70, 120, 3000000},
    {"London", 310, 70, 6700000},     {"Paris", 315, 80, 2100000},
    {"Bonn", 330, 75, 290000},        {"Rome", 340, 100, 2800000},
    {"Oslo", 335, 50, 450000},        {"Brussels", 322, 74, 1000000},
    {"Hamburg", 335, 68, 1600000},    {"Berlin West", 345, 70, 1900000},
    {"Frankfurt", 333, 78, 600000},   {"Frankenthal", 332, 79, 45000},
    {"Ulm", 336, 82, 100000},
};
// Kazan, number 12, is left out of the WTO launch answers so that it is free to serve as a
// fallback answer.
const std::vector<TestCity> wtoCities = {
    {"Moscow", 420, 60, 8500000},    {"Leningrad", 405, 45, 4800000},
    {"Kiev", 400, 75, 2400000},      {"Warsaw", 370, 70, 1600000},
    {"Prague", 355, 78, 1200000},    {"Berlin Ost", 346, 70, 1200000},
    {"Minsk", 385, 65, 1500000},     {"Ufa", 470, 62, 1000000},
    {"Sofia", 375, 95, 1100000},     {"Budapest", 365, 85, 2000000},
    {"Bucharest", 385, 90, 2200000}, {"Kazan", 455, 58, 1000000},
};
const std::vector<TestCity> neutralCities = {
    {"Stockholm", 355, 48, 650000}, {"Vienna", 358, 84, 1500000}, {"Bern", 328, 86, 140000},
    {"Helsinki", 380, 45, 480000},  {"Dublin", 295, 68, 500000},  {"Belgrade", 370, 92, 1400000},
};

// Entry k has to lead to city k, because the whole-plan test compares slot k with city k. The
// spellings vary within that rule: other case, a bare five-letter key ("Los A"), and
// "Londonderry", whose first five letters select London.
const char* const natoLaunch[] = {"Washington", "new york", "CHICAGO", "Los A", "Londonderry",
                                  "Paris",      "Bonn",     "Rome",    "oslo",  "Brussels"};
const char* const wtoLaunch[] = {"Moscow",     "Lenin", "Kiev", "Warsaw", "Prague",
                                 "Berlin Ost", "Minsk", "Ufa",  "Sofia",  "Budap"};

// One script line per answer.
std::string lines(const std::vector<std::string>& answers) {
  // Each command ends with its own newline, so the result can be joined directly with "expect" and
  // "key" lines.
  std::string script;
  for (const std::string& answer : answers) script += "line " + answer + "\n";
  return script;
}

// Gives each test fresh tables and one way to run the dialogue. The host is kept as a member
// because screen and tones are read after the run.
class HumanPlanTest : public ::testing::Test {
 protected:
  // Also called directly inside loops: it overwrites the three city lists, clears the plans and
  // starts the boats again at the first one.
  void SetUp() override {
    setSideCities(sideNato, natoCities);
    setSideCities(sideWto, wtoCities);
    setSideCities(sideNeutral, neutralCities);
    createPlanTables();
  }

  // Plans for the player with the script (player 2 after player 1's boats were
  // handed out); returns the runner's exit code, 3 when the script ran out
  // before the end.
  int plan(int player, const std::string& script) {
    HeadlessHost::Options options;
    options.limitSeconds = 60;
    // A new host for each run, so beeps() and the screen text tell about the latest plan() only.
    host = std::make_unique<HeadlessHost>(options);
    host->setScript(script);
    // Boats come from one sequence shared by both players, the first five being NATO's. Without
    // these draws player 2 would be given "SSBN Ohio" instead of "PLARB Omsk".
    if (player == 2) {
      for (int k = 0; k < 5; ++k) nextSubmarine();
    }
    return runHeadless(*host, [&] { planHuman(player); });
  }

  int beeps() const {
    int count = 0;
    // The flag is added as 0 or 1, so tones that are not beeps leave the count alone.
    for (const ToneRecord& tone : host->tones()) count += tone.isBeep;
    return count;
  }

  std::unique_ptr<HeadlessHost> host;
};

std::vector<std::string> launchAnswers(int player) {
  // Both arrays must hold at least landSlots names, since the copy below takes that many without
  // looking at the array's size.
  const char* const* names = player == 1 ? natoLaunch : wtoLaunch;
  return std::vector<std::string>(names, names + landSlots);
}

// Stops the dialogue halfway by giving too few answers, then compares the screen left behind with
// a stored one. Exit code 3 is therefore the expected result here.
TEST_F(HumanPlanTest, LaunchAndTargetScreensOfBothSides) {
  struct ScreenCase {
    int player;
    const char* launchGolden;
    const char* targetGolden;
    // Ten targets, enough for the land missiles, so the run stops at the first submarine's
    // question.
    std::vector<std::string> someTargets;
  };
  const ScreenCase cases[] = {
      {1,
       "planning_launch_nato",
       "planning_target_nato",
       {"Moscow", "Kiev", "Stockholm", "Warsaw", "Prague", "Minsk", "Ufa", "Sofia", "Kazan",
        "Bern"}},
      {2,
       "planning_launch_wto",
       "planning_target_wto",
       {"Washington", "London", "Paris", "Vienna", "Rome", "Oslo", "Bonn", "Ulm", "Hamburg",
        "Dublin"}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.launchGolden);
    // Needed on each pass: the case before left its sites, targets and drawn boats in the shared
    // tables.
    SetUp();
    std::vector<std::string> answers = launchAnswers(c.player);
    // Three of ten answers leave the dialogue waiting for the fourth launch city, with three picks
    // already on the screen.
    answers.resize(3);
    EXPECT_EQ(plan(c.player, lines(answers)), 3);
    expectGoldenScreen(c.launchGolden);

    // The first run has filled three slots; the second one starts over from clean tables and
    // answers the launch questions in full.
    SetUp();
    answers = launchAnswers(c.player);
    answers.insert(answers.end(), c.someTargets.begin(), c.someTargets.end());
    EXPECT_EQ(plan(c.player, lines(answers)), 3);
    expectGoldenScreen(c.targetGolden);
  }
}

// Answers the whole dialogue for each side and checks the fifteen slots: ten land sites with their
// targets, then five boats with theirs.
TEST_F(HumanPlanTest, WholePlanTypedFillsAllFifteenSlots) {
  struct WholeCase {
    int player;
    std::vector<std::string> targets;
    // The numbers follow the five-letter key, not the full name typed. For player 2 "Berlin Ost"
    // gives {1, 12}, which is Berlin West, and "Frankenthal" gives {1, 13}, which is Frankfurt.
    std::vector<CityRef> expected;  // side and number of each slot's target
    std::vector<std::string> boats;
  };
  // Player 1 aims at Moscow in slots 1 and 14, so the run also shows that a target, unlike a
  // launch city, may be chosen twice.
  const WholeCase cases[] = {
      {1,
       {"Moscow", "leningrad", "KIEV", "Warsaw", "Prague", "Bucharest", "Minsk", "Ufa", "Sofia",
        "Budapest", "Stockholm", "Vienna", "Bern", "Moscow", "Helsinki"},
       {{2, 1},
        {2, 2},
        {2, 3},
        {2, 4},
        {2, 5},
        {2, 11},
        {2, 7},
        {2, 8},
        {2, 9},
        {2, 10},
        {3, 1},
        {3, 2},
        {3, 3},
        {2, 1},
        {3, 4}},
       {"SSBN Ohio", "SSBN Michigan", "SSBN Florida", "SSBN Lafayette", "SSBN Alabama"}},
      {2,
       {"Washington", "New York", "Chicago", "Los Angeles", "London", "Paris", "Bonn", "Rome",
        "Oslo", "Brussels", "Hamburg", "Berlin Ost", "Dublin", "Frankenthal", "Ulm"},
       {{1, 1},
        {1, 2},
        {1, 3},
        {1, 4},
        {1, 5},
        {1, 6},
        {1, 7},
        {1, 8},
        {1, 9},
        {1, 10},
        {1, 11},
        {1, 12},
        {3, 5},
        {1, 13},
        {1, 15}},
       {"PLARB Omsk", "PLARB Ufa", "PLARB Gorki", "PLARB Minsk", "PLARB Krakow"}},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE("player " + std::to_string(c.player));
    SetUp();
    std::vector<std::string> launch = launchAnswers(c.player);
    // The "expect" lines sit between the answers to tie the prompts to the right moment: the
    // singular "1 launch site" after nine picks, the ICBM heading after the tenth, and the first
    // boat's question with the SLBM heading after ten targets.
    std::string script = lines({launch.begin(), launch.end() - 1}) +
                         "expect You have 1 launch site left to choose.\n" +
                         lines({launch.back()}) + "expect Now selecting targets for ICBM's\n" +
                         lines({c.targets.begin(), c.targets.begin() + landSlots}) +
                         "expect Which city should the missiles launched from " + c.boats[0] +
                         " hit ?\nexpect Now selecting targets for SLBM's\n" +
                         lines({c.targets.begin() + landSlots, c.targets.end()});
    // Code 0 shows that the script held exactly enough answers to get through. A failure ends the
    // whole test, since the tables would hold half a plan.
    ASSERT_EQ(plan(c.player, script), 0);

    for (int slot = 1; slot <= landSlots; ++slot) {
      const LaunchSite& site = sites(c.player, slot);
      const City& city = cities(c.player, slot);  // the answers name cities 1 to 10 in order
      EXPECT_EQ(site.name, city.name) << "slot " << slot;
      EXPECT_EQ(site.x, city.x) << "slot " << slot;
      EXPECT_EQ(site.y, city.y) << "slot " << slot;
    }
    // Boats follow the land slots: slot 11 takes boats[0] and slot 15 takes boats[4]. The expected
    // name is padded first because the table stores names at a fixed width.
    for (int slot = landSlots + 1; slot <= planSlots; ++slot) {
      EXPECT_EQ(nameText(sites(c.player, slot).name),
                nameText(paddedName(c.boats[slot - landSlots - 1])));
    }
    for (int slot = 1; slot <= planSlots; ++slot) {
      const Target& target = targets(c.player, slot);
      // Slots count from 1 and the vector from 0.
      CityRef expected = c.expected[slot - 1];
      EXPECT_EQ(target.side, expected.side) << "slot " << slot;
      EXPECT_EQ(target.cityNumber, expected.number) << "slot " << slot;
      const City& city = cities(expected.side, expected.number);
      EXPECT_EQ(target.name, city.name) << "slot " << slot;
      EXPECT_EQ(target.x, city.x) << "slot " << slot;
      // setSideCities() leaves 7 survivors in each city, so equality with the population proves
      // that aiming at the city has set them anew; for Moscow they go from 7 to 8500000.
      EXPECT_EQ(city.survivors, city.population) << "slot " << slot;
    }
  }
}

// Types the answer under test and then a fallback that is known to be valid. If the first is
// accepted it fills slot 1; if it is ignored, the same question takes the fallback, so slot 1
// tells which of the two happened.
TEST_F(HumanPlanTest, AnswersNameCitiesByTheirFiveLetterKey) {
  struct AnswerCase {
    const char* what;
    int player;
    bool target;  // a target answer after the ten launch sites, else the first
                  // launch site
    const char* typed;
    CityRef expected;  // what the first slot gets; the fallback when the answer
                       // was ignored
  };
  // Hamburg, Kazan and Belgrade by number. They must agree with the names typed as the second
  // answer in the loop below.
  const CityRef natoFallback{1, 11}, wtoFallback{2, 12}, targetFallback{3, 6};
  // A key is compared over five places, with short names counting as filled up by blanks. "Ufa"
  // therefore matches its city, while "Wash" fails against "Washi" and " Oslo" fails at its first
  // letter. "Berlin" leads to Berlin West, which NATO may not aim at and the WTO may; Berlin Ost
  // behind it is not offered to NATO instead.
  const AnswerCase cases[] = {
      {"five letters in any case, then anything", 1, false, "wASHIngton DC, 1", {1, 1}},
      {"four letters of a longer name", 1, false, "Wash", natoFallback},
      {"a three-letter name", 2, false, "Ufa", {2, 8}},
      {"a three-letter name with trailing blanks", 1, false, "Ulm   ", {1, 15}},
      {"a leading blank", 1, false, " Oslo", natoFallback},
      {"a shared prefix finds the lower number", 1, false, "Frankenthal", {1, 13}},
      {"an enemy city is no launch site", 1, false, "Moscow", natoFallback},
      {"a neutral city is no launch site", 2, false, "Vienna", wtoFallback},
      {"NATO: a key of a NATO and a WTO city", 1, true, "Berlin", targetFallback},
      {"WTO: a key of a NATO and a WTO city", 2, true, "Berlin", {1, 12}},
      {"an own city is no target", 2, true, "Kazan", targetFallback},
      {"a neutral target", 1, true, "HELSINKI", {3, 4}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::vector<std::string> answers;
    // Ten launch answers come first, so that the typed text meets the first target question.
    if (c.target) answers = launchAnswers(c.player);
    answers.push_back(c.typed);
    answers.push_back(c.target ? "Belgrade" : c.player == 1 ? "Hamburg" : "Kazan");
    // At least one question stays open after these answers, whether the typed one counted or not,
    // so the script always runs out.
    EXPECT_EQ(plan(c.player, lines(answers)), 3);
    if (c.target) {
      EXPECT_EQ(targets(c.player, 1).side, c.expected.side);
      EXPECT_EQ(targets(c.player, 1).cityNumber, c.expected.number);
    } else {
      // A launch site keeps no city number, so the city is recognised by its name.
      EXPECT_EQ(sites(c.player, 1).name, cities(c.expected.side, c.expected.number).name);
    }
  }
}

// Covers the two refusals that are reported to the player, in contrast to unknown names, and shows
// that neither uses up a slot nor lowers the count of sites left.
TEST_F(HumanPlanTest, RefusesACityPickedTwiceOrNukedWithABeep) {
  cities(sideNato, 8).status = 1;  // Rome was hit in the first strike
  cities(sideWto, 3).status = 1;   // and Kiev, which keeps its reduced survivors
  // Half of Kiev's population of 2400000. Aiming at an unhit city sets survivors to the
  // population, so this value shows whether the hit city was left alone.
  cities(sideWto, 3).survivors = 1200000;
  // The count stays at 9 after both the second "london" and the ruined Rome. With London in slot
  // 1, the nine names from Paris to Hamburg fill slots 2 to 10, and Kiev answers the first target
  // question.
  std::string script = lines({"London"}) + "expect You have 9 launch sites left to choose.\n" +
                       lines({"london"}) +
                       "expect London already picked.\n"
                       "expect Press any key to continue.\n"
                       "key enter\n"  // ends the next entry at once, empty: asked again
                       "expect You have 9 launch sites left to choose.\n" +
                       lines({"Rome"}) +
                       "expect Rome does not seem to exist.\n"
                       "expect It has apparently been nuked.\n"
                       "key enter\n"
                       "expect You have 9 launch sites left to choose.\n" +
                       lines({"Paris", "Bonn", "Oslo", "Washington", "New York", "Chicago",
                              "Los Angeles", "Brussels", "Hamburg", "Kiev"});
  EXPECT_EQ(plan(1, script), 3);
  // One beep for each refusal: London picked again, and Rome already hit.
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(trimmedName(sites(1, 1).name), "London");
  // Paris directly follows London, so the two refused answers in between left no gap.
  EXPECT_EQ(trimmedName(sites(1, 2).name), "Paris");
  EXPECT_EQ(trimmedName(sites(1, 10).name), "Hamburg");
  EXPECT_EQ(targets(1, 1).cityNumber, 3);  // a hit city can still be aimed at
  EXPECT_EQ(cities(sideWto, 3).survivors, 1200000);
}

// The screens show only as many cities as fit, but an answer is looked up in the whole table. Each
// side gets more cities than its list shows, and some answers name cities from the hidden part.
TEST_F(HumanPlanTest, CitiesPastTheListsCanStillBeTyped) {
  setSideCities(sideNato, numberedCities("N", 60));     // 55 listed
  setSideCities(sideWto, numberedCities("W", 58));      // 54 listed
  setSideCities(sideNeutral, numberedCities("Q", 40));  // 36 listed
  // N57ville and N60ville lie past the 55 listed NATO cities; the eight between them only fill up
  // the ten launch slots.
  std::vector<std::string> answers = {"N57ville", "N01ville", "N02ville", "N03ville", "N04ville",
                                      "N05ville", "N06ville", "N07ville", "N08ville", "N60ville"};
  // Number 56 of the WTO and number 39 of the neutrals are likewise past their lists of 54 and 36.
  answers.push_back("W56ville");
  answers.push_back("Q39ville");
  EXPECT_EQ(plan(1, lines(answers)), 3);
  EXPECT_EQ(trimmedName(sites(1, 1).name), "N57ville");
  EXPECT_EQ(trimmedName(sites(1, 10).name), "N60ville");
  EXPECT_EQ(targets(1, 1).cityNumber, 56);
  EXPECT_EQ(targets(1, 2).side, sideNeutral);
  EXPECT_EQ(targets(1, 2).cityNumber, 39);
  // The script ends while targets are being asked for, so this is the target screen. The last
  // listed name must be there and the next one must not.
  std::string screen = host->screenText();
  EXPECT_NE(screen.find("W54ville"), std::string::npos);
  EXPECT_EQ(screen.find("W55ville"), std::string::npos);
  EXPECT_NE(screen.find("Q36ville"), std::string::npos);
  EXPECT_EQ(screen.find("Q37ville"), std::string::npos);
}

// Covers sides with fewer than ten usable launch cities. The dialogue then asks for just those,
// explains the shortage, and still asks for a target for each of the five boats.
TEST_F(HumanPlanTest, ShortSidesAskOnlyForTheSitesThatExistAndSayWhy) {
  struct ShortCase {
    int player;
    // The cities asked for are those owned less those hit, at most ten: 6 owned and 2 hit give 4,
    // and 12 owned with 11 hit give 1.
    int ownCities, ownHit;
    int wanted;                      // launch sites asked for
    std::vector<std::string> shown;  // texts the planner must see
  };
  // The wording depends on the cause. Cities lost to hits give "Only 4 NATO cities are left", a
  // side that was small from the start gives "has only 7 cities", and both forms have a singular
  // for one city.
  const ShortCase cases[] = {
      {1,
       6,
       2,
       4,
       {"NATO, Enter cities to launch from. Enter 4 of them",
        "You have 4 launch sites left to choose.", "Only 4 NATO cities are left to launch from."}},
      {2,
       7,
       0,
       7,
       {"WTO, Enter cities to launch from. Enter 7 of them",
        "WTO has only 7 cities to launch from."}},
      {1,
       1,
       0,
       1,
       {"You have 1 launch site left to choose.", "NATO has only 1 city to launch from."}},
      {2, 12, 11, 1, {"Only 1 WTO city is left to launch from."}},
      {1, 0, 0, 0, {"NATO has no cities to launch from.", "Only the submarines will fire."}},
      {2, 4, 4, 0, {"No WTO city is left to launch from.", "Only the submarines will fire."}},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.shown.front());
    SetUp();
    int enemy = 3 - c.player;
    const char* prefix = c.player == 1 ? "N" : "W";
    // Comes after SetUp(), which would otherwise put the full list back. Only the player's own
    // side shrinks; the enemy keeps its cities to aim at.
    setSideCities(c.player, numberedCities(prefix, c.ownCities));
    // The hits take the lowest numbers, so the usable cities begin at ownHit + 1. With 12 owned
    // and 11 hit, only number 12 can be typed.
    for (int number = 1; number <= c.ownHit; ++number) cities(c.player, number).status = 1;
    std::string script;
    // These texts stand before the first answer, so they have to be on the screen before anything
    // is typed.
    for (const std::string& text : c.shown) script += "expect " + text + "\n";
    // With no launch city to ask for, the notice waits for a key before the submarines' targets
    // are asked.
    if (c.wanted == 0) script += "key enter\n";
    for (int number = c.ownHit + 1; number <= c.ownHit + c.wanted; ++number) {
      script += lines({nameText(cities(c.player, number).name)});
    }
    // One target for each launch site and boat; the same enemy city serves for all of them because
    // targets may repeat.
    for (int k = 0; k < c.wanted + 5; ++k) script += lines({trimmedName(cities(enemy, 1).name)});
    ASSERT_EQ(plan(c.player, script), 0);

    for (int slot = 1; slot <= planSlots; ++slot) {
      // With 4 sites wanted, slots 1 to 4 and 11 to 15 carry missiles, while 5 to 10 must remain
      // zero. The boats do not move up into the gap.
      bool missile = slot <= c.wanted || slot > landSlots;
      EXPECT_EQ(targets(c.player, slot).side, missile ? enemy : 0) << "slot " << slot;
      if (!missile) {
        EXPECT_EQ(sites(c.player, slot).x, 0) << "slot " << slot;
      }
    }
    EXPECT_EQ(trimmedName(sites(c.player, 11).name), c.player == 1 ? "SSBN Ohio" : "PLARB Omsk");
  }
}

// With no enemy or neutral city on the map, NATO is asked for no launch sites either, although it
// has fifteen cities. One key ends the dialogue.
TEST_F(HumanPlanTest, NothingToAimAtAsksForNothing) {
  setSideCities(sideWto, {});
  setSideCities(sideNeutral, {});
  std::string script =
      "expect No WTO or neutral city can be targeted.\n"
      "expect Your missiles have nothing to aim at.\n"
      "key enter\n";
  ASSERT_EQ(plan(1, script), 0);
  for (int slot = 1; slot <= planSlots; ++slot) {
    EXPECT_EQ(targets(1, slot).side, 0) << "slot " << slot;
    if (slot <= landSlots) {
      // A name of fifteen zero characters marks a slot that was never filled.
      EXPECT_EQ(sites(1, slot).name, (std::array<char, 15>{})) << "slot " << slot;
    }
  }
  // The boats are handed out all the same, so that the WTO gets its own.
  EXPECT_EQ(nextSubmarine().name, "PLARB Omsk");
}

}  // namespace
