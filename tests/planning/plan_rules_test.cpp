/*
 * Checks the rules that judge a finished plan without showing screens. planFault() receives a
 * PlanDraft and returns the text of a fault, or nothing if the planning screens could have
 * produced the plan. A table of cases changes the world and one good plan, then compares that text
 * exactly. The last test goes the other way: it plans on the real screens, reads the drafts back
 * from the tables, and has enterPlan() rebuild the same tables after a reset.
 */
#include "planning/plan_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "planning/plan_human.h"
#include "planning/plan_tables.h"
#include "tests/planning/planning_fixture.h"

namespace {

// Frankenthal shares Frankfurt's key and Londonderry London's, so the screens cannot name
// them; Berlin Ost hides behind NATO's Berlin West.
const std::vector<TestCity> natoCities = {
    {"Washington", 150, 110}, {"New York", 160, 100}, {"Chicago", 130, 95},
    {"Los Angeles", 70, 120}, {"London", 310, 70},    {"Paris", 315, 80},
    {"Bonn", 330, 75},        {"Rome", 340, 100},     {"Oslo", 335, 50},
    {"Brussels", 322, 74},    {"Frankfurt", 333, 78}, {"Frankenthal", 332, 79},
    {"Berlin West", 345, 70},
};
// Cases refer to cities by their position in these lists, so Berlin Ost is 6 and Kazan is 12.
const std::vector<TestCity> wtoCities = {
    {"Moscow", 420, 60}, {"Leningrad", 405, 45},  {"Kiev", 400, 75},      {"Warsaw", 370, 70},
    {"Prague", 355, 78}, {"Berlin Ost", 346, 70}, {"Minsk", 385, 65},     {"Ufa", 470, 62},
    {"Sofia", 375, 95},  {"Budapest", 365, 85},   {"Bucharest", 385, 90}, {"Kazan", 455, 58},
};
const std::vector<TestCity> neutralCities = {
    {"Stockholm", 355, 48}, {"Vienna", 358, 84}, {"Bern", 328, 86}, {"Londonderry", 290, 66}};

class PlanRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSideCities(sideNato, natoCities);
    setSideCities(sideWto, wtoCities);
    setSideCities(sideNeutral, neutralCities);
    createPlanTables();
  }
};

// Ten launch cities 1 to 10 and a target in every slot: ten of the enemy's cities, then
// the neutral Stockholm and Vienna, twice each, and Bern.
PlanDraft fullPlan(int player) {
  PlanDraft plan;
  const int enemy = 3 - player;
  // Skips number 6 because Berlin Ost cannot be named by NATO. The same numbers are valid for the
  // WTO, where 6 would be Paris.
  const int enemyTargets[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
  for (int number = 1; number <= landSlots; ++number) plan.sites.push_back({player, number});
  for (int slot = 1; slot <= landSlots; ++slot)
    plan.targets[slot - 1] = {enemy, enemyTargets[slot - 1]};
  const int neutral[] = {1, 2, 1, 2, 3};
  // Slots 11 to 15, the submarines, take Stockholm, Vienna, Stockholm, Vienna and Bern, so a good
  // plan already contains repeated targets.
  for (int k = 0; k < 5; ++k) plan.targets[landSlots + k] = {sideNeutral, neutral[k]};
  return plan;
}

// Marks cities as hit but leaves their survivors as they are.
void hit(int side, std::initializer_list<int> numbers) {
  for (int number : numbers) cities(side, number).status = 1;
}

// One world and one plan to judge. The loop applies "world" to fresh tables first, then "change"
// to a copy of the full plan; an empty "fault" means that the plan must be accepted.
struct RuleCase {
  const char* name;
  int player;
  std::function<void()> world;  // changes the world before the check
  std::function<void(PlanDraft&)> change;
  std::optional<std::string> fault;
};

// Where a plan breaks several rules, the expected text also fixes which one is reported. A bad
// launch city comes before a wrong number of cities, and that number comes before a target in a
// slot without a missile.
const std::vector<RuleCase> ruleCases = {
    {"a whole NATO plan", 1, [] {}, [](PlanDraft&) {}, std::nullopt},
    {"a whole WTO plan", 2, [] {}, [](PlanDraft&) {}, std::nullopt},
    {"hit targets and one target for all", 1, [] { hit(sideWto, {1}); },
     [](PlanDraft& p) {
       p.targets.fill({sideWto, 1});
     },
     std::nullopt},
    {"launch city hit", 1, [] { hit(sideNato, {3}); }, [](PlanDraft&) {},
     "Launch city Chicago is already hit."},
    {"launch city twice", 1, [] {}, [](PlanDraft& p) { p.sites[4] = p.sites[0]; },
     "Launch city Washington is chosen twice."},
    {"launch city of the enemy", 1, [] {},
     [](PlanDraft& p) {
       p.sites[0] = {sideWto, 1};
     },
     "Launch city Moscow is not a NATO city."},
    {"launch city neutral", 2, [] {},
     [](PlanDraft& p) {
       p.sites[9] = {sideNeutral, 2};
     },
     "Launch city Vienna is not a WTO city."},
    {"launch city behind another's key", 1, [] {},
     [](PlanDraft& p) {
       // Number 12 is a real, unhit NATO city, but typing its name would select Frankfurt, number
       // 11.
       p.sites[9] = {sideNato, 12};
     },
     "Launch city Frankenthal cannot be named on the planning screens."},
    {"launch city beyond the table", 1, [] {},
     [](PlanDraft& p) {
       // NATO's list ends at 13, so 14 is the first number without a city.
       p.sites[1] = {sideNato, 14};
     },
     "Launch city 2: there is no NATO city number 14."},
    {"nine launch cities of ten", 1, [] {},
     [](PlanDraft& p) {
       // The target of slot 10 goes as well, which leaves the number of launch cities as the only
       // fault.
       p.sites.pop_back();
       p.targets[9] = {};
     },
     "NATO launches from 10 cities; the plan names 9."},
    {"eleven launch cities", 1, [] {},
     [](PlanDraft& p) {
       p.sites.push_back({sideNato, 11});
     },
     "A plan names at most 10 launch cities."},
    {"seven left to launch from", 1,
     [] {
       // Of 13 cities five are hit, and Frankenthal cannot be named, so 13 - 5 - 1 = 7 can launch.
       hit(sideNato, {8, 9, 10, 11, 13});
     },
     [](PlanDraft& p) {
       // Slots 8 to 10 have no missile now and must have no target either.
       p.sites.resize(7);
       for (int slot = 8; slot <= landSlots; ++slot) p.targets[slot - 1] = {};
     },
     std::nullopt},
    {"ten of seven left", 1,
     [] {
       // Rome, number 8, is the first hit city of the plan and is reported, although ten cities
       // for seven places would be a fault too.
       hit(sideNato, {8, 9, 10, 11, 13});
     },
     [](PlanDraft&) {}, "Launch city Rome is already hit."},
    {"only the submarines", 1,
     [] {
       // Frankenthal, number 12, stays unhit, yet no launch city is required because it cannot be
       // named on the screens.
       hit(sideNato, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13});
     },
     [](PlanDraft& p) {
       p.sites.clear();
       for (int slot = 1; slot <= landSlots; ++slot) p.targets[slot - 1] = {};
     },
     std::nullopt},
    {"nothing to aim at", 1,
     [] {
       setSideCities(sideWto, {});
       setSideCities(sideNeutral, {});
     },
     [](PlanDraft& p) { p = PlanDraft{}; }, std::nullopt},
    {"sites with nothing to aim at", 1,
     [] {
       // NATO still has its cities, but with nothing to aim at the right number of launch sites is
       // 0.
       setSideCities(sideWto, {});
       setSideCities(sideNeutral, {});
     },
     [](PlanDraft&) {}, "NATO launches from 0 cities; the plan names 10."},
    {"target of the own side", 1, [] {},
     [](PlanDraft& p) {
       p.targets[2] = {sideNato, 5};
     },
     "Target 3, London, is a NATO city."},
    {"target behind an own city's key", 1, [] {},
     [](PlanDraft& p) {
       // Index 13 is slot 14, a submarine's. A typed "Berlin" finds NATO's own Berlin West first,
       // so Berlin Ost can never be its target.
       p.targets[13] = {sideWto, 6};
     },
     "Target 14, Berlin Ost, cannot be named on the planning screens."},
    {"target behind the enemy's key", 2, [] {},
     [](PlanDraft& p) {
       // The key of Londonderry leads to London, a permitted target for the WTO, so the screens
       // would aim there instead.
       p.targets[0] = {sideNeutral, 4};
     },
     "Target 1, Londonderry, cannot be named on the planning screens."},
    {"target beyond the table", 2, [] {},
     [](PlanDraft& p) {
       p.targets[4] = {sideNato, 60};
     },
     "Target 5: there is no NATO city number 60."},
    {"submarine without a target", 1, [] {}, [](PlanDraft& p) { p.targets[12] = {}; },
     "Slot 13 has no target."},
    {"target for a slot without a site", 1, [] {}, [](PlanDraft& p) { p.sites.pop_back(); },
     "NATO launches from 10 cities; the plan names 9."},
    {"target for a slot without a site", 1,
     [] {
       // Seven sites are now the right number, so the check gets as far as the targets and finds
       // the one still set in slot 8.
       hit(sideNato, {8, 9, 10, 11, 13});
     },
     [](PlanDraft& p) { p.sites.resize(7); }, "Slot 8 has no missile to aim."},
};

TEST_F(PlanRulesTest, PlansAreTakenOrRefusedAsThePlanningScreensWould) {
  for (const RuleCase& c : ruleCases) {
    SCOPED_TRACE(c.name);
    // Hits and emptied sides from the case before would otherwise carry over.
    SetUp();
    c.world();
    PlanDraft plan = fullPlan(c.player);
    c.change(plan);
    EXPECT_EQ(planFault(c.player, plan), c.fault);
  }
}

// Plans both players on the screens from the scripts, NATO first, as a hot-seat war does.
void planOnScreens(const std::string& natoScript, const std::string& wtoScript) {
  // The order matters: boats come from one shared sequence, and NATO has to draw its five before
  // the WTO.
  for (int player = 1; player <= 2; ++player) {
    HeadlessHost::Options options;
    options.limitSeconds = 60;
    HeadlessHost host(options);
    host.setScript(player == 1 ? natoScript : wtoScript);
    // Code 0 means the script answered each question up to the end of the plan.
    ASSERT_EQ(runHeadless(host, [&] { planHuman(player); }), 0);
  }
}

std::string lines(const std::vector<std::string>& answers) {
  std::string script;
  for (const std::string& answer : answers) script += "line " + answer + "\n";
  return script;
}

// Goes from screens to tables to draft and back to tables, and requires both sets of tables to
// agree slot by slot.
TEST_F(PlanRulesTest, APlanOfTheScreensPassesAndIsEnteredAgainAsTheScreensLeftIt) {
  hit(sideNato, {2, 9, 10, 11, 13});  // NATO has seven cities left to launch from
  cities(sideWto, 12).status = 1;     // a hit target keeps its survivors
  // Seven launch cities and twelve targets for NATO, then ten and fifteen for the WTO. Both
  // scripts include short keys or repeats, and "Londonderry" ends up as London, so the drafts must
  // hold what was understood and not what was typed.
  planOnScreens(lines({"Washington", "Chicago", "Los A", "London", "Paris", "Bonn", "Rome",
                       "Moscow", "Kiev", "Stockholm", "kiev", "Ufa", "Sofia", "Kazan", "Bern",
                       "Vienna", "Vienna", "Warsaw", "Prague"}),
                lines({"Moscow",      "Lenin",  "Kiev",      "Warsaw",      "Prague",
                       "Berlin Ost",  "Minsk",  "Ufa",       "Sofia",       "Budap",
                       "Washington",  "London", "Paris",     "Vienna",      "Rome",
                       "Oslo",        "Bonn",   "Frankfurt", "New York",    "Chicago",
                       "Londonderry", "Bern",   "Bern",      "Berlin West", "Brussels"}));
  const PlanDraft nato = planFromTables(1), wto = planFromTables(2);
  // Empty land slots 8 to 10 do not appear as sites in the draft.
  EXPECT_EQ(nato.sites.size(), 7u);
  EXPECT_EQ(wto.sites.size(), 10u);
  EXPECT_EQ(planFault(1, nato), std::nullopt);
  EXPECT_EQ(planFault(2, wto), std::nullopt);

  // Copies are needed because the reset below wipes the tables the screens have filled.
  LaunchSite plannedSites[2][planSlots];
  Target plannedTargets[2][planSlots];
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      plannedSites[player - 1][slot - 1] = sites(player, slot);
      plannedTargets[player - 1][slot - 1] = targets(player, slot);
    }
  }
  const int32_t plannedSurvivors = cities(sideWto, 12).survivors;
  // This also clears the hit on Kazan, which is why the next line sets it again.
  setSideCities(sideWto, wtoCities);  // survivors stale again
  cities(sideWto, 12).status = 1;
  // Clears the slots and rewinds the boats. Without it the boats in slots 11 to 15 would not start
  // from the same place as in the first run.
  resetPlanTables();
  enterPlan(1, nato);
  enterPlan(2, wto);
  for (int player = 1; player <= 2; ++player) {
    // Runs over all fifteen slots, so the ones NATO left empty are compared too.
    for (int slot = 1; slot <= planSlots; ++slot) {
      SCOPED_TRACE(testing::Message() << "player " << player << " slot " << slot);
      const LaunchSite& site = sites(player, slot);
      const LaunchSite& planned = plannedSites[player - 1][slot - 1];
      EXPECT_EQ(nameText(site.name), nameText(planned.name));
      EXPECT_EQ(site.x, planned.x);
      EXPECT_EQ(site.y, planned.y);
      const Target& target = targets(player, slot);
      const Target& aimed = plannedTargets[player - 1][slot - 1];
      EXPECT_EQ(nameText(target.name), nameText(aimed.name));
      EXPECT_EQ(target.x, aimed.x);
      EXPECT_EQ(target.y, aimed.y);
      EXPECT_EQ(target.side, aimed.side);
      EXPECT_EQ(target.cityNumber, aimed.cityNumber);
    }
  }
  EXPECT_EQ(cities(sideWto, 12).survivors, plannedSurvivors);
  // Moscow was a target and had not been hit, so entering the plan must raise its survivors from
  // the stale 7 to its population.
  EXPECT_EQ(cities(sideWto, 1).survivors, cities(sideWto, 1).population);
}

}  // namespace
