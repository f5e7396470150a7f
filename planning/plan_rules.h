#pragma once
// A plan made on another machine, as city numbers: the rules the planning screens apply
// to it, and its entry into the plan tables as planHuman would have made it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "planning/match_key.h"
#include "planning/plan_tables.h"

struct PlanDraft {
  std::vector<CityRef> sites;                // launch cities, slot 1 onwards, at most ten
  std::array<CityRef, planSlots> targets{};  // side 0 in a slot without a missile
  bool operator==(const PlanDraft&) const = default;
};

// Why the planning screens could not have made this plan for the player against the city
// table as it stands (a line to show), or nothing when they could.
std::optional<std::string> planFault(int player, const PlanDraft& plan);

// Fills the player's slots as planHuman does: the launch cities, the next five
// submarines of nextSubmarine (so player 1's plan is entered first after
// resetPlanTables) and the targets, whose survivors start again when not hit yet.
void enterPlan(int player, const PlanDraft& plan);

// The player's plan as the plan tables hold it once planned.
PlanDraft planFromTables(int player);
