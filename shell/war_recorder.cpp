/*
 * Builds one war's record in file-level state and hands it to the host's callback at the end.
 * beginWarRecord clears that state first. strikeBegins has to run before each strike is recorded,
 * because its clock reading is stored with that round. Nothing is handed over without a callback,
 * a first round and a decision.
 */
#include "shell/war_recorder.h"

#include <functional>
#include <optional>
#include <utility>

#include "planning/plan_rules.h"
#include "shell/network_plan.h"
#include "shell/program.h"
#include "strike/strike_outcome.h"

namespace {

WarRecorder recorder;
protocol::WarRecord kept;
double strikeClock = 0;
std::optional<protocol::Decision> decided;

}  // namespace

void setWarRecorder(WarRecorder newRecorder) {
  recorder = std::move(newRecorder);
}

void beginWarRecord(protocol::WarKind kind) {
  kept = protocol::WarRecord{};
  kept.kind = kind;
  decided.reset();
}

void strikeBegins() {
  strikeClock = recorder.strikeClock ? recorder.strikeClock() : 0;
}

std::array<protocol::PlanBody, 2> plannedSides() {
  return {planBody(planFromTables(1)), planBody(planFromTables(2))};
}

void recordStrike(int round, const std::array<protocol::PlanBody, 2>& plans) {
  recordReveal(
      {1, round, plans, {sideDeaths(sideNato), sideDeaths(sideWto), sideDeaths(sideNeutral)}});
}

void recordReveal(const protocol::Reveal& reveal) {
  // Rounds enter strictly in sequence: with one kept, only round 2 is taken, so a repeated round
  // is dropped.
  if (kept.rounds.size() + 1 != static_cast<size_t>(reveal.round)) return;
  kept.rounds.push_back(reveal);
  kept.clocks.push_back(strikeClock);
}

void recordDecision(const protocol::Decision& decision) {
  if (!decided && decision.round == 1) decided = decision;
}

void finishWarRecord() {
  if (!recorder.warOver || kept.rounds.empty() || !decided) return;
  kept.decision = *decided;
  // A second strike the war did not reach leaves the record at its first.
  if (!kept.decision.secondStrike) {
    kept.rounds.resize(1);
    kept.clocks.resize(1);
  }
  if (kept.decision.secondStrike && kept.rounds.size() < 2) return;
  // sideDeaths counts every city hit so far in the war, so the last round's totals already include
  // the first's.
  kept.totals = kept.rounds.back().deaths;
  recorder.warOver(kept);
}
