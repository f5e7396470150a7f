/*
 * Copies plans field by field between the link's form and the draft form. A slot without a target
 * has side 0 in a draft and an empty optional on the link.
 */
#include "shell/network_plan.h"

protocol::PlanBody planBody(const PlanDraft& draft) {
  protocol::PlanBody body;
  for (const CityRef& site : draft.sites) body.sites.push_back({site.side, site.number});
  for (int slot = 0; slot < planSlots; ++slot) {
    const CityRef& target = draft.targets[slot];
    if (target.side != 0) body.targets[slot] = protocol::CityRef{target.side, target.number};
  }
  return body;
}

PlanDraft planDraft(const protocol::PlanBody& body) {
  PlanDraft draft;
  for (const protocol::CityRef& site : body.sites) draft.sites.push_back({site.side, site.number});
  for (int slot = 0; slot < planSlots; ++slot) {
    if (const auto& target = body.targets[slot])
      draft.targets[slot] = {target->side, target->number};
  }
  return draft;
}

void enterRevealedPlans(const protocol::Reveal& reveal) {
  // Entering starts from empty tables, so nothing of an earlier plan stays beside the revealed
  // ones.
  resetPlanTables();
  for (int player = 1; player <= 2; ++player)
    enterPlan(player, planDraft(reveal.plans[player - 1]));
}
