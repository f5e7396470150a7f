#pragma once
// Plans as the link carries them and as the plan tables hold them.
#include "planning/plan_rules.h"
#include "protocol/messages.h"

protocol::PlanBody planBody(const PlanDraft& draft);
PlanDraft planDraft(const protocol::PlanBody& body);

// Both plans of a reveal in the plan tables, player 1's first, so that each side gets
// its own submarines as at one keyboard.
void enterRevealedPlans(const protocol::Reveal& reveal);
