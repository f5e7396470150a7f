/*
 * Derives plans and expected deaths from the loaded cities instead of fixed lists. The city table
 * is shared state, so each public function calls worldAfter before it reads a status or counts the
 * dead.
 */
#include "tests/server/war_plans.h"

#include <algorithm>

#include "cities/city_table.h"
#include "planning/match_key.h"
#include "server/city_files.h"
#include "server/referee.h"

namespace {

void worldAfter(const std::vector<protocol::Reveal>& earlier) {
  static const bool loaded = [] {
    loadCityFiles(SKARNFELD_SOURCE_DIR "/data");
    return true;
  }();
  (void)loaded;
  setWorldAfter(earlier);
}

// A name leads to the first city of the side with its key, so a later city sharing that key does
// not qualify.
bool nameableLaunch(int side, int number) {
  return firstCityWithKey(side, matchKey(nameText(cities(side, number).name))) == number;
}

}  // namespace

protocol::PlanBody screenPlan(int seat, const std::vector<protocol::Reveal>& earlier, int shift) {
  worldAfter(earlier);
  std::vector<protocol::CityRef> launch, aim;
  for (int number = 1; number <= cityCount(seat); ++number) {
    if (cities(seat, number).status == 0 && nameableLaunch(seat, number)) {
      launch.push_back({seat, number});
    }
  }
  for (int side = 1; side <= 3; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) {
      const CityRef first = firstCityOnAnySide(matchKey(nameText(cities(side, number).name)));
      if (side != seat && first.side == side && first.number == number)
        aim.push_back({side, number});
    }
  }
  protocol::PlanBody plan;
  const size_t sites = std::min<size_t>(protocol::landSites, launch.size());
  // The choice wraps round: with 12 candidates and shift 5, k = 7 takes index 0. No city comes
  // twice, as sites is at most the number of candidates. Wrapping breaks the number order, hence
  // the sort.
  for (size_t k = 0; k < sites; ++k) plan.sites.push_back(launch[(k + shift) % launch.size()]);
  std::sort(
      plan.sites.begin(), plan.sites.end(),
      [](const protocol::CityRef& a, const protocol::CityRef& b) { return a.number < b.number; });
  for (int slot = 0; slot < protocol::missileSlots; ++slot) {
    // A land slot without a launch site keeps its default target; slots from landSites on are
    // filled regardless.
    if (slot >= static_cast<int>(sites) && slot < protocol::landSites) continue;
    plan.targets[slot] = aim[(static_cast<size_t>(shift) * 7 + slot * 3) % aim.size()];
  }
  return plan;
}

protocol::CityRef hitLaunchCity(int seat, const std::vector<protocol::Reveal>& earlier) {
  worldAfter(earlier);
  for (int number = 1; number <= cityCount(seat); ++number) {
    if (cities(seat, number).status == 1 && nameableLaunch(seat, number)) return {seat, number};
  }
  // A default CityRef tells the caller that no city qualifies.
  return {};
}

std::array<long long, 3> expectedDeaths(const std::vector<protocol::Reveal>& earlier,
                                        const protocol::PlanBody& nato,
                                        const protocol::PlanBody& wto) {
  worldAfter(earlier);
  return roundDeaths(earlier, {nato, wto});
}
