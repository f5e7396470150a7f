/*
 * Moves a room's war from planning through the reveal to the second-strike answers, and on to a
 * second round or the end. A step checks its input before it alters the room, so a refusal leaves
 * the room as it was and reports no change. The second plan of a round brings the reveal, while
 * the answers and an early end meet in decide. Seats are numbered 1 and 2: seat - 1 indexes a
 * seat's own entry, 2 - seat the other's, and 3 - seat is the other seat's number.
 */
#include "server/room.h"

#include "server/referee.h"

namespace {

using protocol::ErrorCode;
using protocol::Phase;

RoomStep refusal(int seat, ErrorCode code, const std::string& message) {
  return {{{seat, protocol::Error{code, message}}}, false};
}

std::string roundName(int war, int round) {
  return "war " + std::to_string(war) + ", round " + std::to_string(round);
}

}  // namespace

RoomStep Room::plan(int seat, const protocol::Plan& plan) {
  // A rematch has no message of its own: once war 3 is over, the first plan for war 4, round 1
  // starts it. The other seat's plan then finds war 4 in planning and goes the ordinary way.
  const bool rematch = phase == Phase::over && plan.war == war + 1 && plan.round == 1;
  if (!rematch) {
    if (phase == Phase::over) {
      return refusal(seat, ErrorCode::outOfTurn,
                     "War " + std::to_string(war) + " is over; the next plan is for " +
                         roundName(war + 1, 1) + ".");
    }
    if (phase != Phase::planning || plan.war != war || plan.round != round) {
      return refusal(
          seat, ErrorCode::outOfTurn,
          "This plan is for " + roundName(plan.war, plan.round) +
              (phase == Phase::planning ? "; " + roundName(war, round) + " is planned now."
                                        : "; the second-strike answers are due now."));
    }
    if (plans[seat - 1]) {
      return refusal(seat, ErrorCode::outOfTurn,
                     "Your plan of " + roundName(war, round) + " is in already.");
    }
  }
  // Until the plan is accepted, reveals still holds the finished war, so a rematch is checked
  // against an empty list instead.
  const std::vector<protocol::Reveal> noRounds;
  if (auto fault = planRefusal(seat, rematch ? noRounds : reveals, plan.plan)) {
    return refusal(seat, ErrorCode::badPlan, *fault);
  }
  // Reset only after the plan has passed: a bad one leaves the finished war in place.
  if (rematch) {
    war = plan.war;
    round = 1;
    phase = Phase::planning;
    plans = {};
    answers = {};
    reveals.clear();
    decision.reset();
  }
  plans[seat - 1] = plan.plan;
  RoomStep step{{{seat, protocol::PlanAccepted{war, round}},
                 {3 - seat, protocol::OpponentPlanned{war, round}}},
                true};
  if (!plans[0] || !plans[1]) return step;

  const std::array<protocol::PlanBody, 2> both{*plans[0], *plans[1]};
  // The deaths are worked out before this reveal joins the list; afterwards the round would be
  // fought twice.
  protocol::Reveal reveal{war, round, both, roundDeaths(reveals, both)};
  reveals.push_back(reveal);
  plans = {};
  // Round 2 ends the war without a decision, so decision stays empty then.
  phase = round == 1 ? Phase::answering : Phase::over;
  step.messages.push_back({1, reveal});
  step.messages.push_back({2, reveal});
  step.watched.push_back(reveal);
  return step;
}

RoomStep Room::answer(int seat, const protocol::Answer& answer) {
  if (phase != Phase::answering || answer.war != war || answer.round != round) {
    return refusal(
        seat, ErrorCode::outOfTurn,
        "No second-strike answer is due for " + roundName(answer.war, answer.round) + ".");
  }
  if (answers[seat - 1]) {
    return refusal(seat, ErrorCode::outOfTurn,
                   "Your answer of " + roundName(war, round) + " is in already.");
  }
  answers[seat - 1] = answer.reply;
  // An end settles the war at once, whether or not the other seat has answered. A first yes is
  // only stored, and no one is sent anything.
  if (answer.reply == protocol::Reply::end) return decide(false, seat);
  if (answers[2 - seat] == protocol::Reply::yes) return decide(true, 0);
  return {{}, true};
}

RoomStep Room::endWar(int seat) {
  if (phase == Phase::over) {
    return refusal(seat, ErrorCode::outOfTurn, "War " + std::to_string(war) + " is over already.");
  }
  return decide(false, seat);
}

RoomStep Room::decide(bool secondStrike, int endedBy) {
  decision = protocol::Decision{war, round, secondStrike, endedBy};
  RoomStep step{{{1, *decision}, {2, *decision}}, true, {*decision}};
  // endWar can come while one plan or one answer is waiting, so both are cleared.
  answers = {};
  plans = {};
  if (secondStrike) {
    round = 2;
    phase = Phase::planning;
    // The messages hold their own copies. The room keeps a decision only when it ended the war, so
    // a player resuming in round 2 gets none.
    decision.reset();
  } else {
    phase = Phase::over;
  }
  return step;
}

protocol::Resumed Room::resumedFor(int seat) const {
  protocol::Resumed resumed;
  resumed.room = code;
  resumed.seat = seat;
  resumed.war = war;
  resumed.round = round;
  resumed.phase = phase;
  resumed.minePlan = plans[seat - 1];
  // The other seat's plan is told only as sent or not, never its content.
  resumed.opponentSent = plans[2 - seat].has_value();
  resumed.mineAnswer = answers[seat - 1];
  resumed.reveals = reveals;
  resumed.decision = decision;
  return resumed;
}

protocol::Watching Room::watching() const {
  return {code, war, round, phase, reveals, decision};
}
