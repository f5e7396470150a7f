#include "planning/plan_tables.h"
#include "planning/planners.h"

// Planning is not built yet: minimal tables so that the program links.
namespace {
LaunchSite siteTable[2][planSlots];
Target targetTable[2][planSlots];
}  // namespace
LaunchSite& sites(int player, int slot) { return siteTable[player - 1][slot - 1]; }
Target& targets(int player, int slot) { return targetTable[player - 1][slot - 1]; }
void createPlanTables() {}
void resetPlanTables() {}
SubmarineRow nextSubmarine() { return {"", 0, 0}; }
void planHuman(int) {}
void planComputer(int) {}
