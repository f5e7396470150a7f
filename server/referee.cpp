/*
 * Works out a war by replaying it: each entry point takes a TableScope, restores the city table,
 * fights the earlier rounds again in their order, and then checks a plan or fights one round more.
 * The result rests on the reveals passed in, not on what an earlier call left in the tables.
 */
#include "server/referee.h"

#include "planning/plan_rules.h"
#include "planning/plan_tables.h"
#include "server/city_files.h"
#include "server/table_scope.h"
#include "strike/strike_outcome.h"

namespace {

PlanDraft draftOf(const protocol::PlanBody& plan) {
  PlanDraft draft;
  for (const protocol::CityRef& site : plan.sites) draft.sites.push_back({site.side, site.number});
  for (int slot = 0; slot < planSlots; ++slot) {
    // A slot without a target keeps what a new PlanDraft holds there.
    if (plan.targets[slot])
      draft.targets[slot] = {plan.targets[slot]->side, plan.targets[slot]->number};
  }
  return draft;
}

// One round as the strike fights it: NATO's plan entered first, so the boats are handed
// out as at one keyboard.
void strikeRound(const std::array<protocol::PlanBody, 2>& plans) {
  resetPlanTables();
  enterPlan(1, draftOf(plans[0]));
  enterPlan(2, draftOf(plans[1]));
  resolveStrike();
}

void worldAfter(const std::vector<protocol::Reveal>& earlier) {
  restoreCityTable();
  // The order matters: each strike starts from the cities the one before it left.
  for (const protocol::Reveal& reveal : earlier) strikeRound(reveal.plans);
}

}  // namespace

void setWorldAfter(const std::vector<protocol::Reveal>& earlier) {
  const TableScope scope;
  worldAfter(earlier);
}

std::optional<std::string> planRefusal(int seat, const std::vector<protocol::Reveal>& earlier,
                                       const protocol::PlanBody& plan) {
  const TableScope scope;
  worldAfter(earlier);
  return planFault(seat, draftOf(plan));
}

std::array<long long, 3> roundDeaths(const std::vector<protocol::Reveal>& earlier,
                                     const std::array<protocol::PlanBody, 2>& plans) {
  const TableScope scope;
  worldAfter(earlier);
  strikeRound(plans);
  return {sideDeaths(sideNato), sideDeaths(sideWto), sideDeaths(sideNeutral)};
}
