#pragma once
// The war plan: launch sites and targets of both players, and the submarine list.
#include <array>
#include <cstdint>
#include <string>

constexpr int planSlots = 15;
constexpr int landSlots = 10;

struct LaunchSite {
  std::array<char, 15> name{};
  int16_t x = 0, y = 0;
  uint8_t status = 0;  // 1 once its missile has struck
};

struct Target {
  std::array<char, 15> name{};
  int16_t x = 0, y = 0;
  uint8_t side = 0;  // 0 in a slot without a missile
  uint8_t cityNumber = 0;
};

// sites(player, slot) and targets(player, slot), player 1..2, slot 1..15.
LaunchSite& sites(int player, int slot);
Target& targets(int player, int slot);
void createPlanTables();
void resetPlanTables();

struct SubmarineRow {
  std::string name;
  int16_t x, y;
};
SubmarineRow nextSubmarine();
