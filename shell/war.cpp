#include "shell/war.h"

#include <string>

#include "cities/city_table.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/plan_computer.h"
#include "planning/plan_human.h"
#include "planning/plan_tables.h"
#include "routines/utilities.h"
#include "scoring/scoring_screen.h"
#include "shell/reply.h"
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

std::string askSecondStrike() {
  pc::clearScreen();
  pc::setScreenMode(8);
  pc::setColor(15, 0);
  resetPlanTables();
  flushKeyboard();
  printCentered(11, "Proceed with second strike ? ");
  // The reply is echoed from column 54, over the question's closing blank.
  pc::locate(11, 54);
  return pc::inputLine("", {pc::InputForm::singleItem, false, false});
}

std::string askSure() {
  pc::locate(13, 33);
  return pc::inputLine("Are you sure ", {pc::InputForm::singleItem, true, false});
}

// Asks until the answer is settled; true when the second strike is to be fought.
bool secondStrikeWanted() {
  for (;;) {
    const std::string reply = askSecondStrike();
    const std::string answer = normaliseYesNo(reply);
    if (answer == "Y") return true;
    if (answer != "N") continue;
    const std::string sure = askSure();
    if (normaliseYesNo(sure) == "Y") return false;
  }
}

void resetCityStatus() {
  for (int side = 1; side <= 3; ++side) {
    for (int number = 1; number <= cityCount(side); ++number) cities(side, number).status = 0;
  }
}

}  // namespace

void runWar(const std::string& menuChoice) {
  bool secondStrikeFought = false;
  planBothPlayers(menuChoice);
  runStrike();
  if (secondStrikeWanted()) {
    planBothPlayers(menuChoice);
    runStrike();
    secondStrikeFought = true;
  }
  if (secondStrikeFought && (menuChoice == "1" || menuChoice == "2")) {
    runScoring(menuChoice == "1" ? 1 : 2);
  }
  resetCityStatus();
  resetPlanTables();
}
