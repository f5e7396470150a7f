/*
 * Records hits on hand-placed cities and checks four results together: the survivors in the city
 * table, the deaths per side, the marker pixels and the report lines. Most hits come from calling
 * recordHit directly, without flying the missile, so that their order is fixed; the last test lets
 * runFlight deliver them. Tables and pixels are checked inside the headless run, the text after it
 * through screenLines.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "planning/plan_tables.h"
#include "strike/casualties.h"
#include "strike/flight.h"
#include "tests/strike/strike_world.h"

namespace {

using strike_test::placeCity;
using strike_test::planMissile;
using strike_test::strikeScreen;
using strike_test::visiblePixel;

FlightState flightNow() {
  // Starts the flight at the present timer reading, so a hit recorded straight away reports T +
  // 0:00. It has to be called inside a headless run, whose clock it reads.
  return startingFlight(10, pc::timerSeconds());
}

std::vector<std::string> screenLines(const HeadlessHost& host) {
  std::vector<std::string> lines;
  std::istringstream text(host.screenText());
  // Only trailing blanks go; leading ones and empty lines stay, so the index is the screen row and
  // the columns of the report can be compared.
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(RecordHit, SevenSurvivorsReportThreeAndTheSideLosesFourMore) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    City& city = placeCity(3, 1, "Lagos", 300, 100, 100);
    city.survivors = 7;
    // Marks the city as hit before already. It must precede planMissile, which sets the survivors
    // of a city with status 0 back to its population and would turn the 7 into 100.
    city.status = 1;
    planMissile(1, 4, 250, 80, 3, 1);
    strikeScreen();
    FlightState flight = flightNow();
    EXPECT_EQ(sideDeaths(3), 93);
    // Half of 7 is cut to 3, which is both the toll reported and the number left alive. The side's
    // deaths are population less survivors, so they go from 100 - 7 = 93 to 100 - 3 = 97.
    recordHit(flight, 1, 4);
    EXPECT_EQ(city.survivors, 3);
    EXPECT_EQ(sideDeaths(3), 97);
    EXPECT_EQ(sites(1, 4).status, 1);
    EXPECT_EQ(visiblePixel(301, 260), 10) << "the marker's inside in the neutral colour";
    EXPECT_EQ(visiblePixel(302, 260), 14) << "the marker's rim";
    EXPECT_EQ(visiblePixel(300, 260), 15) << "the city dot plotted again";
  });
  EXPECT_EQ(screenLines(host)[0],
            "Lagos           hit again! Contact at T + 0:00 !          3 additional deaths!");
}

TEST(RecordHit, SecondMissileOnOneCityReportsAnAdditionalToll) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(2, 3, "Kiev", 400, 60, 1000001);
    planMissile(1, 1, 100, 50, 2, 3);
    planMissile(1, 2, 120, 50, 2, 3);
    strikeScreen();
    FlightState flight = flightNow();
    recordHit(flight, 1, 1);
    recordHit(flight, 1, 2);
    // The halves are cut to whole numbers: 1,000,001 leaves 500,000, then 250,000. The odd
    // inhabitant appears in the side's total of 750,001 but in neither report.
    EXPECT_EQ(cities(2, 3).survivors, 250000);
    EXPECT_EQ(sideDeaths(2), 750001);
    EXPECT_EQ(visiblePixel(401, 220), 12) << "the marker's inside in the WTO colour";
  });
  const std::vector<std::string> lines = screenLines(host);
  EXPECT_EQ(lines[0], "Kiev            hit!       Contact at T + 0:00 !    500,000 dead!");
  EXPECT_EQ(lines[1],
            "Kiev            hit again! Contact at T + 0:00 !    250,000 additional deaths!");
}

TEST(RecordHit, CityHitInTheFirstStrikeIsMarkedAndHitAgainInTheSecond) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(1, 2, "Oslo", 320, 40, 800);
    planMissile(2, 11, 500, 60, 1, 2);
    strikeScreen();
    FlightState first = flightNow();
    recordHit(first, 2, 11);

    // The second strike: new plans on the world as the first one left it.
    strike_test::clearPlans();
    // The first hit left the city's status set, and clearPlans touches only sites and targets, so
    // planMissile does not refill the survivors.
    planMissile(2, 3, 480, 50, 1, 2);
    EXPECT_EQ(cities(1, 2).survivors, 400) << "a hit city keeps its reduced survivors";
    pc::clearScreen();
    pc::fillBox(300, 190, 340, 210, 2);  // the land around the city
    markEarlierHits();
    EXPECT_EQ(visiblePixel(320, 200), 0);
    EXPECT_EQ(visiblePixel(322, 200), 0) << "the mark's rim";
    EXPECT_EQ(visiblePixel(324, 200), 2) << "the land beyond the mark";
    FlightState second = flightNow();
    recordHit(second, 2, 3);
    EXPECT_EQ(cities(1, 2).survivors, 200);
    EXPECT_EQ(sideDeaths(1), 600);
  });
  EXPECT_EQ(screenLines(host)[0],
            "Oslo            hit again! Contact at T + 0:00 !        200 additional deaths!");
}

TEST(RecordHit, StrikeOnNeutralCitiesOnlyRaisesOnlyTheNeutralTotal) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(1, 1, "Paris", 300, 50, 5000);
    placeCity(2, 1, "Moskau", 420, 40, 7000);
    placeCity(3, 1, "Bern", 310, 60, 3000);
    placeCity(3, 2, "Wien", 330, 58, 1234567);
    planMissile(1, 1, 300, 50, 3, 1);
    planMissile(1, 2, 300, 50, 3, 2);
    // Wien is hit from both sides, and the launch points lie on Paris and Moskau, whose sides must
    // still show no deaths.
    planMissile(2, 1, 420, 40, 3, 2);
    strikeScreen();
    FlightState flight = flightNow();
    runFlight(flight);
    // Clears the hit reports so that the totals begin on the first line.
    pc::clearScreen();
    printCasualtyTotals();
  });
  const std::vector<std::string> lines = screenLines(host);
  EXPECT_EQ(lines[0], "Total  NATO  Deaths  are             0");
  EXPECT_EQ(lines[1], "Total   WTO  Deaths  are             0");
  // Bern loses 1,500 of 3,000. Wien falls from 1,234,567 to 617,283 and then 308,641, a loss of
  // 925,926; together 927,426.
  EXPECT_EQ(lines[2], "Total Neatral Deaths are       927,426");
  EXPECT_EQ(lines[2].size(), 38u);
}

}  // namespace
