#include "planning/plan_human.h"

#include <algorithm>
#include <array>
#include <string>

#include "cities/city_table.h"
#include "pc/text.h"
#include "planning/match_key.h"
#include "planning/mouse_picking.h"
#include "planning/plan_screen.h"
#include "planning/plan_tables.h"

namespace {

std::string sideName(int side) {
  return side == 1 ? "NATO" : "WTO";
}

bool anyCityHit(int side) {
  for (int number = 1; number <= cityCount(side); ++number) {
    if (cities(side, number).status == 1) return true;
  }
  return false;
}

// Why fewer than ten launch sites are asked for, shown under the count of sites left.
std::string shortSideNote(int player, int wanted) {
  std::string count = pc::numberText(wanted);
  if (anyCityHit(player)) {
    return "Only" + count + " " + sideName(player) + (wanted == 1 ? " city is" : " cities are") +
           " left to launch from.";
  }
  return sideName(player) + " has only" + count + (wanted == 1 ? " city" : " cities") +
         " to launch from.";
}

void drawLaunchScreen(int player, int slot, int wanted, bool mouse, ScreenNameMap& map) {
  if (mouse) mouseHide();
  clearPlanningScreen();
  showCentered(1, sideName(player) + ", Enter cities to launch from. Enter" +
                      pc::numberText(wanted) + " of them");
  listCities(player, {1, 17, 33, 49, 65}, 7, 11, map, mouse);
  int left = wanted + 1 - slot;
  showCentered(2, "You have" + pc::numberText(left) + " launch site" + (left == 1 ? "" : "s") +
                      " left to choose.");
  if (wanted < landSlots) showCentered(3, shortSideNote(player, wanted));
  if (mouse) mouseShow();
}

// Slots 1 to `wanted`: own cities named by key, refused when chosen before or hit.
void chooseLaunchSites(int player, int wanted, bool mouse) {
  ScreenNameMap map = createScreenNameMap(7, 25);
  std::array<std::string, landSlots> chosenPrefixes;
  for (int slot = 1; slot <= wanted; ++slot) {
    for (;;) {
      drawLaunchScreen(player, slot, wanted, mouse, map);
      std::string key;
      int number = 0;
      while (number == 0) {
        key = matchKey(readAnswer(map, mouse));
        number = firstCityWithKey(player, key);
      }
      const City& city = cities(player, number);
      if (std::find(chosenPrefixes.begin(), chosenPrefixes.end(), key) != chosenPrefixes.end()) {
        showMessageScreen(mouse, true, trimmedName(city.name) + " already picked.", "");
        continue;
      }
      if (city.status == 1) {
        showMessageScreen(mouse, true, trimmedName(city.name) + " does not seem to exist.",
                          "It has apparently been nuked.");
        continue;
      }
      LaunchSite& site = sites(player, slot);
      site.name = city.name;
      site.x = city.x;
      site.y = city.y;
      chosenPrefixes[slot - 1] = key;
      break;
    }
  }
}

void handOutSubmarines(int player) {
  for (int slot = landSlots + 1; slot <= planSlots; ++slot) {
    SubmarineRow row = nextSubmarine();
    LaunchSite& site = sites(player, slot);
    site.name = paddedName(row.name);
    site.x = row.x;
    site.y = row.y;
  }
}

void drawTargetScreen(int player, int slot, bool mouse, ScreenNameMap& map) {
  int enemy = 3 - player;
  if (mouse) mouseHide();
  clearPlanningScreen();
  showCentered(1, " Target Select");
  showAt(5, 10, sideName(enemy) + " Targets");
  showAt(5, 49, "Neutral Targets");
  listCities(enemy, {1, 17, 33}, 6, 18, map, true);
  listCities(sideNeutral, {49, 65}, 6, 18, map, true);
  showCentered(2, "Which city should the missiles launched from " +
                      trimmedName(sites(player, slot).name) + " hit ?");
  if (mouse) mouseShow();
  showCentered(
      3, std::string("Now selecting targets for ") + (slot <= landSlots ? "ICBM's" : "SLBM's"));
}

// Every slot with a launch site gets an enemy or neutral city, found by key in the
// order NATO, WTO, neutral; an own city found first refuses the answer silently.
void chooseTargets(int player, int landSites, bool mouse) {
  ScreenNameMap map = createScreenNameMap(6, 23);
  clearPlanningScreen();
  if (mouse) mouseShow();
  for (int slot = 1; slot <= planSlots; ++slot) {
    if (slot > landSites && slot <= landSlots) continue;
    drawTargetScreen(player, slot, mouse, map);
    CityRef found;
    while (found.number == 0 || found.side == player) {
      found = firstCityOnAnySide(matchKey(readAnswer(map, mouse)));
    }
    City& city = cities(found.side, found.number);
    Target& target = targets(player, slot);
    target.name = city.name;
    target.x = city.x;
    target.y = city.y;
    if (city.status == 0) city.survivors = city.population;
    target.side = static_cast<uint8_t>(found.side);
    target.cityNumber = static_cast<uint8_t>(found.number);
  }
}

}  // namespace

// A side with fewer than ten cities it can name is asked for only those; with no
// enemy or neutral city it can name nothing can be aimed, so no site is asked for.
// Slots left out keep the cleared table: target side 0, no missile.
void planHuman(int player) {
  bool mouse = mouseReset() != 0;
  int enemy = 3 - player;
  startPlanningScreen(player == 1 ? 1 : 4);
  if (mouse) mouseShow();

  if (aimableTargets(player) == 0) {
    showMessageScreen(mouse, false, "No " + sideName(enemy) + " or neutral city can be targeted.",
                      "Your missiles have nothing to aim at.");
    handOutSubmarines(player);
    return;
  }
  int wanted = std::min(landSlots, choosableLaunchCities(player));
  if (wanted == 0) {
    showMessageScreen(mouse, false,
                      cityCount(player) == 0
                          ? sideName(player) + " has no cities to launch from."
                          : "No " + sideName(player) + " city is left to launch from.",
                      "Only the submarines will fire.");
  }
  chooseLaunchSites(player, wanted, mouse);
  handOutSubmarines(player);
  chooseTargets(player, wanted, mouse);
}
