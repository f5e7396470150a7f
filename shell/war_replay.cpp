#include "shell/war_replay.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "pc/clock.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "planning/plan_rules.h"
#include "planning/plan_tables.h"
#include "shell/error_box.h"
#include "shell/network_plan.h"
#include "shell/program.h"
#include "shell/war.h"
#include "strike/strike.h"
#include "strike/strike_outcome.h"

namespace {

// Refuses a plan the planning screens could not have made, as the server does.
void checkPlans(const protocol::Reveal& reveal) {
  for (int player = 1; player <= 2; ++player) {
    resetPlanTables();
    if (std::optional<std::string> fault = planFault(player, planDraft(reveal.plans[player - 1]))) {
      throw std::runtime_error("the record's round " + std::to_string(reveal.round) + " plan of " +
                               (player == 1 ? "NATO" : "the WTO") + " breaks the rules: " + *fault);
    }
  }
}

}  // namespace

std::array<long long, 3> replayWar(const protocol::WarRecord& record,
                                   const std::function<void(double)>& setClock) {
  for (size_t round = 0; round < record.rounds.size(); ++round) {
    checkPlans(record.rounds[round]);
    enterRevealedPlans(record.rounds[round]);
    setClock(record.clocks[round]);
    runStrike();
  }
  const std::array<long long, 3> totals{sideDeaths(sideNato), sideDeaths(sideWto),
                                        sideDeaths(sideNeutral)};
  resetWorld();
  return totals;
}

// Of shell/program.h, here beside the replay: the page without a server has neither.
std::array<long long, 3> replayProgram(const protocol::WarRecord& record,
                                       const std::function<void(double)>& setClock) {
  installErrorBox();
  const float now = pc::timerSeconds();
  pc::seedRandom(now);
  createCityTable();
  // The screen mode the title picture would have left.
  pc::setScreenMode(9);
  loadCityDatabase();
  createPlanTables();
  return replayWar(record, setClock);
}
