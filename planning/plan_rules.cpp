/*
 * Judges a plan given as city numbers by the limits of the planning screens, writes such a plan
 * into the shared plan tables and reads one back out of them. planFault stops at the first broken
 * rule and returns a sentence about it. enterPlan repeats none of those checks, so a plan has to
 * pass planFault first, against the same city table. enterPlan also takes five rows from the
 * submarine list and can reset city survivors, so entering a plan twice is not the same as
 * entering it once.
 */
#include "planning/plan_rules.h"

#include <algorithm>

#include "cities/city_table.h"
#include "planning/match_key.h"

namespace {

std::string sideName(int side) {
  return side == sideNato ? "NATO" : side == sideWto ? "WTO" : "neutral";
}

// cityName and nameable index the city table without a check of their own, so both fault functions
// test this before calling them.
bool exists(const CityRef& city) {
  return city.side >= sideNato && city.side <= sideNeutral && city.number >= 1 &&
         city.number <= cityCount(city.side);
}

// The screens name a city by its key, and the key finds the first city that has it.
bool nameable(const CityRef& city, bool onAnySide) {
  // A target competes with the cities of all sides: a neutral city that shares its key with a NATO
  // city is refused, because the NATO one is found first. A launch city competes only with its own
  // side.
  const std::string key = matchKey(nameText(cities(city.side, city.number).name));
  if (!onAnySide) return firstCityWithKey(city.side, key) == city.number;
  const CityRef first = firstCityOnAnySide(key);
  return first.side == city.side && first.number == city.number;
}

std::string cityName(const CityRef& city) {
  return trimmedName(cities(city.side, city.number).name);
}

std::string missing(const CityRef& city) {
  return "there is no " + sideName(city.side) + " city number " + std::to_string(city.number);
}

std::optional<std::string> siteFault(int player, const PlanDraft& plan, std::size_t index) {
  const CityRef& site = plan.sites[index];
  if (!exists(site)) return "Launch city " + std::to_string(index + 1) + ": " + missing(site) + ".";
  const std::string name = "Launch city " + cityName(site);
  if (site.side != player) return name + " is not a " + sideName(player) + " city.";
  if (cities(site.side, site.number).status == 1) return name + " is already hit.";
  if (!nameable(site, false)) return name + " cannot be named on the planning screens.";
  // Only the sites before this one are searched, so of two equal entries the second is reported;
  // for index 0 the range is empty.
  if (std::find(plan.sites.begin(), plan.sites.begin() + index, site) !=
      plan.sites.begin() + index) {
    return name + " is chosen twice.";
  }
  return std::nullopt;
}

// Unlike a launch city, a target that is already hit passes.
std::optional<std::string> targetFault(int player, const CityRef& target, int slot) {
  const std::string label = "Target " + std::to_string(slot);
  if (!exists(target)) return label + ": " + missing(target) + ".";
  const std::string named = label + ", " + cityName(target) + ",";
  if (target.side == player) return named + " is a " + sideName(player) + " city.";
  if (!nameable(target, true)) return named + " cannot be named on the planning screens.";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> planFault(int player, const PlanDraft& plan) {
  // As planHuman: nothing to aim at means no launch site and no missile at all.
  const bool canAim = aimableTargets(player) > 0;
  // With 7 choosable cities this is 7, with 12 it is 10. With nothing to aim at it is 0, and a
  // plan that names a site fails the count below.
  const int wanted = canAim ? std::min(landSlots, choosableLaunchCities(player)) : 0;
  if (plan.sites.size() > static_cast<std::size_t>(landSlots)) {
    return "A plan names at most " + std::to_string(landSlots) + " launch cities.";
  }
  for (std::size_t index = 0; index < plan.sites.size(); ++index) {
    if (auto fault = siteFault(player, plan, index)) return fault;
  }
  const int named = static_cast<int>(plan.sites.size());
  if (named != wanted) {
    return sideName(player) + " launches from " + std::to_string(wanted) +
           " cities; the plan names " + std::to_string(named) + ".";
  }
  for (int slot = 1; slot <= planSlots; ++slot) {
    const CityRef& target = plan.targets[slot - 1];
    // With 4 launch cities, slots 1 to 4 and the submarine slots 11 to 15 need a target, while
    // slots 5 to 10 must keep side 0.
    const bool armed = canAim && (slot <= named || slot > landSlots);
    if (!armed) {
      if (target.side != 0) return "Slot " + std::to_string(slot) + " has no missile to aim.";
      continue;
    }
    if (target.side == 0) return "Slot " + std::to_string(slot) + " has no target.";
    if (auto fault = targetFault(player, target, slot)) return fault;
  }
  return std::nullopt;
}

void enterPlan(int player, const PlanDraft& plan) {
  for (int slot = 1; slot <= planSlots; ++slot) {
    LaunchSite& site = sites(player, slot);
    // Clearing first drops the name, place and struck status of an earlier plan and leaves the
    // land slots past the last launch city empty.
    site = LaunchSite{};
    if (slot > landSlots) {
      SubmarineRow row = nextSubmarine();
      site.name = paddedName(row.name);
      site.x = row.x;
      site.y = row.y;
    } else if (slot <= static_cast<int>(plan.sites.size())) {
      const City& city = cities(plan.sites[slot - 1].side, plan.sites[slot - 1].number);
      site.name = city.name;
      site.x = city.x;
      site.y = city.y;
    }
    Target& target = targets(player, slot);
    target = Target{};
    const CityRef& aimed = plan.targets[slot - 1];
    // A submarine slot has its site by now even when it is not aimed, so each plan uses up five
    // submarine rows.
    if (aimed.side == 0) continue;
    City& city = cities(aimed.side, aimed.number);
    target.name = city.name;
    target.x = city.x;
    target.y = city.y;
    if (city.status == 0) city.survivors = city.population;
    target.side = static_cast<uint8_t>(aimed.side);
    target.cityNumber = static_cast<uint8_t>(aimed.number);
  }
}

PlanDraft planFromTables(int player) {
  PlanDraft plan;
  for (int slot = 1; slot <= landSlots; ++slot) {
    const LaunchSite& site = sites(player, slot);
    // Land sites fill the slots from 1 without gaps, so the first slot without a target ends the
    // list.
    if (targets(player, slot).side == 0) break;
    // The computer's planner leaves the names of its land sites empty; the place tells.
    for (int number = 1; number <= cityCount(player); ++number) {
      const City& city = cities(player, number);
      // A stored name tells apart two cities at one place; without a name the lowest city number
      // there is taken.
      if (city.x == site.x && city.y == site.y &&
          (site.name == std::array<char, 15>{} || site.name == city.name)) {
        plan.sites.push_back({player, number});
        break;
      }
    }
  }
  for (int slot = 1; slot <= planSlots; ++slot) {
    const Target& target = targets(player, slot);
    if (target.side != 0) plan.targets[slot - 1] = {target.side, target.cityNumber};
  }
  return plan;
}
