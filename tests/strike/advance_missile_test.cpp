/*
 * Puts one missile at a chosen point of its flight and checks where its head stands and which
 * colour is drawn there. Each table row gets a cleared world with one city and one planned
 * missile; the cycle is set directly and advanceMissile is called once, so no row depends on
 * earlier movement. The rows cover direction, rounding, the choice between the direct way and the
 * way across the map's edge, and arrival.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "strike/flight.h"
#include "tests/strike/strike_world.h"

namespace {

using strike_test::visiblePixel;

struct RouteCase {
  const char* name;
  int player;
  ScreenPoint launch, target;  // map coordinates
  float distance;              // a multiple of the test's step of 1/4 pixel
  ScreenPoint head;            // map coordinates
};

// The map is 640 pixels round, and a gap of 320 is already crossed over the edge. For "across the
// edge and down" that makes 30 right and 40 down, a route of 50; after 20 pixels the head has gone
// 12 and 16, to x 642 - 640 = 2 and y 56.
const std::vector<RouteCase> routeCases{
    {"right", 1, {100, 40}, {200, 40}, 10, {110, 40}},
    {"left", 2, {200, 40}, {100, 40}, 10, {190, 40}},
    {"down and right", 1, {100, 40}, {130, 80}, 5, {103, 44}},
    {"up and left", 2, {130, 80}, {100, 40}, 5, {127, 76}},
    {"up and right", 1, {100, 80}, {130, 40}, 5, {103, 76}},
    {"down and left", 1, {130, 40}, {100, 80}, 5, {127, 44}},
    {"straight up", 1, {300, 90}, {300, 20}, 7, {300, 83}},
    {"straight down", 2, {300, 20}, {300, 90}, 7, {300, 27}},
    {"half pixels round to even, down", 1, {100, 40}, {200, 40}, 0.5, {100, 40}},
    {"half pixels round to even, up", 1, {100, 40}, {200, 40}, 1.5, {102, 40}},
    {"319 apart flies directly", 1, {10, 40}, {329, 40}, 5, {15, 40}},
    {"320 apart flies across the edge", 1, {10, 40}, {330, 40}, 5, {5, 40}},
    {"320 apart comes in at the right edge", 1, {10, 40}, {330, 40}, 15, {635, 40}},
    {"out at the right edge: 638", 1, {630, 40}, {20, 40}, 8, {638, 40}},
    {"out at the right edge: 639", 1, {630, 40}, {20, 40}, 9, {639, 40}},
    {"out at the right edge: 0", 1, {630, 40}, {20, 40}, 10, {0, 40}},
    {"out at the right edge: 1", 1, {630, 40}, {20, 40}, 11, {1, 40}},
    {"out at the left edge: 1", 2, {10, 40}, {600, 40}, 9, {1, 40}},
    {"out at the left edge: 0", 2, {10, 40}, {600, 40}, 10, {0, 40}},
    {"out at the left edge: 639", 2, {10, 40}, {600, 40}, 11, {639, 40}},
    {"out at the left edge: 638", 2, {10, 40}, {600, 40}, 12, {638, 40}},
    {"across the edge and down", 1, {630, 40}, {20, 80}, 20, {2, 56}},
    {"across the edge and up", 2, {10, 80}, {620, 40}, 20, {638, 64}},
    {"the whole route ends on the target", 1, {100, 40}, {200, 40}, 100, {200, 40}},
    // Without a rule for it the head would jump to 202 and never arrive.
    {"a head past its target stands on it", 1, {100, 40}, {200, 40}, 101.5, {200, 40}},
    {"past the target across the edge", 1, {630, 40}, {20, 40}, 31.5, {20, 40}},
    {"launch on the target", 1, {50, 50}, {50, 50}, 0, {50, 50}},
};

TEST(AdvanceMissile, PlotsTheHeadOfEveryRouteInThePlayersColour) {
  HeadlessHost host;
  int exitCode = runHeadless(host, [] {
    pc::setScreenMode(9);
    for (const RouteCase& route : routeCases) {
      strike_test::clearWorld();
      strike_test::placeCity(3, 1, "Aim", route.target.x, route.target.y, 1000);
      strike_test::planMissile(route.player, 1, route.launch.x, route.launch.y, 3, 1);
      FlightState flight;
      flight.step = 0.25f;
      // The distance flown is cycle times step, so 31.5 pixels need cycle 126; a distance between
      // the quarter pixels would be cut short by the cast.
      flight.cycle = static_cast<int32_t>(route.distance * 4);
      const ScreenPoint head = advanceMissile(flight, route.player, 1);
      EXPECT_EQ(head.x, route.head.x) << route.name;
      // The table counts y from the top of the map, the returned head from the top of the screen.
      EXPECT_EQ(head.y, route.head.y + mapTop) << route.name;
      EXPECT_EQ(visiblePixel(head.x, head.y), route.player == 1 ? 11 : 12) << route.name;
    }
  });
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
