/*
 * Moves both players' missiles over the world map and turns each arrival into a report line, a
 * marker and changed city data. runFlight asks the clock how many cycles are due, and
 * runFlightCycle advances every missile under way and hands arrivals to recordHit. A site status
 * of 0 means the missile may still fly; recordHit sets it to 1, which ends that flight. All
 * missiles share one FlightState, so a hit by one slows the others too.
 */
#include "strike/flight.h"

#include <cmath>
#include <string>

#include "cities/city_table.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/plan_tables.h"
#include "strike/side_colours.h"
#include "strike/strike_clock.h"
#include "strike/strike_outcome.h"

namespace {

ScreenPoint launchPoint(int player, int slot) {
  const LaunchSite& site = sites(player, slot);
  return {site.x, static_cast<int16_t>(site.y + mapTop)};
}

ScreenPoint targetPoint(int player, int slot) {
  const Target& target = targets(player, slot);
  return {target.x, static_cast<int16_t>(target.y + mapTop)};
}

}  // namespace

FlightState startingFlight(int calibrationCount, float timerReading) {
  FlightState flight;
  // A count of 5 or less ends up at the largest step, 1 pixel; a count of 2000 gives 0.0025.
  flight.step = 5.0f / static_cast<float>(calibrationCount < 1 ? 1 : calibrationCount);
  if (flight.step > 1) flight.step = 1;
  // The amount is fixed here and not rescaled later: 30 hits leave 2.5/32.5, or one thirteenth, of
  // the first step, and a 33rd would make it negative.
  flight.slowDown = flight.step / 32.5f;
  flight.cycle = 0;
  flight.startSecond = static_cast<int32_t>(std::nearbyint(timerReading));
  return flight;
}

float cyclesPerSecond(const FlightState& flight) {
  return headSpeed / flight.step;
}

bool slotHasMissile(int player, int slot) {
  return targets(player, slot).side != 0;
}

void plotCities() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    pc::setColor(cityDotColour(side));
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      pc::plot(city.x, city.y + mapTop);
    }
    if (side == sideNeutral) continue;
    for (int slot = landSlots + 1; slot <= planSlots; ++slot) {
      if (!slotHasMissile(side, slot)) continue;
      const ScreenPoint submarine = launchPoint(side, slot);
      pc::plot(submarine.x, submarine.y);
    }
  }
}

// Must run before the flight, because new hits also set status 1 and could not be told from
// earlier ones.
void markEarlierHits() {
  for (int side = sideNato; side <= sideNeutral; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) {
      const City& city = cities(side, number);
      if (city.status != 1) continue;
      pc::drawCircle(city.x, city.y + mapTop, 2, earlierHitColour);
      pc::floodFill(city.x, city.y + mapTop, earlierHitColour, earlierHitColour);
    }
  }
}

ScreenPoint advanceMissile(const FlightState& flight, int player, int slot) {
  // The head is worked out afresh from the launch point, so rounding to pixels does not build up
  // over the cycles.
  const float distance = flight.step * static_cast<float>(flight.cycle);
  const ScreenPoint head =
      missileHead(launchPoint(player, slot), targetPoint(player, slot), distance);
  pc::setColor(trailColour(player));
  pc::plot(head.x, head.y);
  return head;
}

void recordHit(FlightState& flight, int player, int slot) {
  const Target& target = targets(player, slot);
  City& city = cities(target.side, target.cityNumber);
  const std::string name(target.name.data(), target.name.size());
  const double sinceStart = secondsSince(flight.startSecond);
  // The start second may have been rounded up, so this can be -1, which formatClock shows as 0:00.
  const auto elapsed = static_cast<int16_t>(std::floor(sinceStart));
  // Has to be read before strikeCity halves the survivors.
  const bool firstHit = city.survivors == city.population;
  strikeCity(city);

  const int colour = reportColour(target.side);
  pc::setColor(colour);
  pc::printUsing("& & & &  ########, &",
                 {name, firstHit ? "hit!       Contact at T +" : "hit again! Contact at T +",
                  formatClock(elapsed), "!", city.survivors,
                  firstHit ? "dead!             " : "additional deaths!"},
                 true);
  const ScreenPoint at = targetPoint(player, slot);
  pc::drawCircle(at.x, at.y, 2, markerRimColour);
  pc::floodFill(at.x, at.y, colour, markerRimColour);
  sites(player, slot).status = 1;

  // The distance flown stays what it was while every later cycle advances less.
  flight.cycle = static_cast<int32_t>(std::nearbyint(
      static_cast<float>(flight.cycle) * flight.step / (flight.step - flight.slowDown)));
  // With step 1 and cycle 65 the counter becomes 67 and the step about 0.969, a distance of 64.9,
  // so heads do not visibly jump.
  flight.step -= flight.slowDown;
  // Puts the city dots back on top of the new marker.
  plotCities();
}

bool runFlightCycle(FlightState& flight) {
  bool flying = false;
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      if (!slotHasMissile(player, slot) || sites(player, slot).status != 0) continue;
      if (advanceMissile(flight, player, slot) == targetPoint(player, slot)) {
        recordHit(flight, player, slot);
      }
      // Also set on arrival, so the flight ends one cycle after the last hit.
      flying = true;
    }
  }
  ++flight.cycle;
  return flying;
}

// The rate is taken once from the step on entry, so hits slow the heads instead of raising the
// number of cycles.
void runFlight(FlightState& flight) {
  // Paced by the clock: every cycle that is due is computed before the next frame, so
  // the heads move at the same speed on every machine and display.
  const double rate = cyclesPerSecond(flight);
  const float start = pc::timerSeconds();
  int64_t cyclesRun = 0;
  for (;;) {
    const double sinceStart = secondsSince(start);
    // The extra 1 makes the first cycle due at once; at 22 cycles a second, half a second makes 12
    // due.
    const auto due = static_cast<int64_t>(std::floor(sinceStart * rate)) + 1;
    for (; cyclesRun < due; ++cyclesRun) {
      if (!runFlightCycle(flight)) return;
    }
    pc::waitRetrace();
  }
}
