// Cost of the strike's flight: one cycle of thirty missiles under way.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "planning/plan_tables.h"
#include "strike/flight.h"

namespace {

// Thirty long routes, half of them across the map edge, that no cycle ends.
void planLongRoutes() {
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      City& city = cities(3, slot);
      city.x = static_cast<int16_t>((slot * 41 + player * 300) % 640);
      city.y = static_cast<int16_t>(10 + slot * 11);
      city.population = city.survivors = 1000;
      cityCount(3) = planSlots;
      LaunchSite& site = sites(player, slot);
      site = LaunchSite{};
      site.x = static_cast<int16_t>((slot * 97 + player * 13) % 640);
      site.y = static_cast<int16_t>(180 - slot * 9);
      Target& target = targets(player, slot);
      target.x = city.x;
      target.y = city.y;
      target.side = 3;
      target.cityNumber = static_cast<uint8_t>(slot);
    }
  }
}

void flightCycleOfThirtyMissiles(benchmark::State& state) {
  HeadlessHost host;
  pc::resetPcState();
  pc::installHost(&host);
  pc::setScreenMode(9);
  planLongRoutes();
  FlightState flight = startingFlight(1000, 0);
  for (auto _ : state) {
    flight.cycle = 0;  // the heads stay near their launch points, short of any target
    runFlightCycle(flight);
  }
  pc::installHost(nullptr);
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(flightCycleOfThirtyMissiles);

}  // namespace
