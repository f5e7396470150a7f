#include "shell/war.h"

#include <string>

#include "cities/city_table.h"
#include "pc/link.h"
#include "planning/plan_computer.h"
#include "planning/plan_human.h"
#include "planning/plan_tables.h"
#include "scoring/scoring_screen.h"
#include "shell/network_war.h"
#include "shell/reply.h"
#include "shell/second_strike.h"
#include "shell/war_recorder.h"
#include "strike/strike.h"

namespace {

// Player 1 plays NATO and player 2 the WTO; choice "1" makes the human NATO,
// "2" the WTO, and in "3" both players are human.
bool playedByHuman(const std::string& menuChoice, int player) {
  return menuChoice == "3" || (menuChoice == "1" && player == 1) ||
         (menuChoice == "2" && player == 2);
}

// Player 1 plans first, also when the computer plays it.
void planBothPlayers(const std::string& menuChoice) {
  for (int player = 1; player <= 2; ++player) {
    if (playedByHuman(menuChoice, player)) {
      planHuman(player);
    } else {
      planComputer(player);
    }
  }
}

// Asks until the answer is settled; true when the second strike is to be fought.
bool secondStrikeWanted() {
  for (;;) {
    showSecondStrikeQuestion();
    const std::string reply = readSecondStrikeReply();
    const std::string answer = normaliseYesNo(reply);
    if (answer == "Y") return true;
    if (answer != "N") continue;
    const std::string sure = askSure();
    if (normaliseYesNo(sure) == "Y") return false;
  }
}

}  // namespace

void resetWorld() {
  for (int side = 1; side <= 3; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) cities(side, number).status = 0;
  }
  resetPlanTables();
}

void runWar(const std::string& menuChoice) {
  // With a link set up, the two players plan on their own machines.
  if (menuChoice == "3" && pc::linkSeat() != 0) {
    runNetworkWar();
    return;
  }
  bool secondStrikeFought = false;
  beginWarRecord(menuChoice == "1"   ? protocol::WarKind::nato
                 : menuChoice == "2" ? protocol::WarKind::wto
                                     : protocol::WarKind::twoPlayers);
  planBothPlayers(menuChoice);
  const std::array<protocol::PlanBody, 2> firstPlans = plannedSides();
  strikeBegins();
  runStrike();
  recordStrike(1, firstPlans);
  const bool secondStrike = secondStrikeWanted();
  recordDecision({1, 1, secondStrike, 0});
  if (secondStrike) {
    planBothPlayers(menuChoice);
    const std::array<protocol::PlanBody, 2> secondPlans = plannedSides();
    strikeBegins();
    runStrike();
    recordStrike(2, secondPlans);
    secondStrikeFought = true;
  }
  finishWarRecord();
  if (secondStrikeFought && (menuChoice == "1" || menuChoice == "2")) {
    runScoring(menuChoice == "1" ? 1 : 2);
  }
  resetWorld();
}
