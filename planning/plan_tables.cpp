#include "planning/plan_tables.h"

namespace {
LaunchSite siteTable[2][planSlots];
Target targetTable[2][planSlots];

struct SubmarineEntry {
  const char* name;
  int16_t x, y;
};
// NATO's boats first, then the WTO's: player 1 plans first and takes rows 1 to 5.
constexpr SubmarineEntry submarineList[] = {
    {"SSBN Ohio", 200, 130},     {"SSBN Michigan", 190, 140}, {"SSBN Florida", 180, 150},
    {"SSBN Lafayette", 300, 70}, {"SSBN Alabama", 290, 100},  {"PLARB Omsk", 210, 135},
    {"PLARB Ufa", 75, 110},      {"PLARB Gorki", 330, 30},    {"PLARB Minsk", 350, 35},
    {"PLARB Krakow", 590, 80},
};
constexpr int submarineRows = sizeof(submarineList) / sizeof(submarineList[0]);
int submarinePosition = 0;  // index of the next row to hand out
}  // namespace

LaunchSite& sites(int player, int slot) {
  return siteTable[player - 1][slot - 1];
}
Target& targets(int player, int slot) {
  return targetTable[player - 1][slot - 1];
}

void createPlanTables() {
  resetPlanTables();
}

void resetPlanTables() {
  for (int player = 1; player <= 2; ++player) {
    for (int slot = 1; slot <= planSlots; ++slot) {
      sites(player, slot) = LaunchSite{};
      targets(player, slot) = Target{};
    }
  }
  submarinePosition = 0;
}

SubmarineRow nextSubmarine() {
  // A call past the tenth row starts the list again instead of reading beyond it.
  const SubmarineEntry& row = submarineList[submarinePosition];
  submarinePosition = (submarinePosition + 1) % submarineRows;
  return {row.name, row.x, row.y};
}
