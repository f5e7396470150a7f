/*
 * Sets up the program once and then runs the main menu until the player quits. Each pass redraws
 * the menu, reduces the typed reply to one character and starts the matching choice; an unknown
 * reply simply brings the menu round again. The loop has no way out but an exception, such as the
 * one thrown after a confirmed quit.
 */
#include "shell/program.h"

#include "cities/city_database.h"
#include "cities/city_list.h"
#include "cities/city_table.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/plan_tables.h"
#include "routines/utilities.h"
#include "scoring/scoring_screen.h"
#include "shell/error_box.h"
#include "shell/network_war.h"
#include "shell/reply.h"
#include "shell/war.h"
#include "shell/welcome.h"

void runProgram() {
  // From here on every run-time error opens the box and the failed operation is retried.
  installErrorBox();
  const float now = pc::timerSeconds();
  // Seeding from the clock gives runs started at different times different random numbers.
  pc::seedRandom(now);
  createCityTable();
  resetNetworkWars();
  showWelcomePicture();
  loadCityDatabase();
  mainMenu();
}

namespace {

const char* const optionTexts[] = {
    "1. Play a 1 Player Game and be NATO",
    "2. Play a 1 Player Game and be WTO",
    "3. Play a 2 Player Game",
    "4. Print a List of the Cities",
    "5. See Top 10",
    "6. Quit",
};

void drawMenu() {
  pc::setScreenMode(9);
  pc::clearScreen();
  pc::setColor(15, 1);
  // The frame's right and bottom bands are 11 pixels thick, the others 9.
  pc::fillBox(0, 0, 639, 8, 14);
  pc::fillBox(0, 0, 8, 349, 14);
  // Given from the bottom right corner: x from 629 to 639 makes 11 pixels.
  pc::fillBox(639, 349, 629, 0, 14);
  pc::fillBox(0, 349, 639, 339, 14);
  printCentered(3, "Vorhaxa:");
  printCentered(4, "Skarnfeld");
  printCentered(6, "Main Menu");
  // Row 9 takes optionTexts[0] and row 14 optionTexts[5]; a seventh option would run into the
  // prompt on row 15.
  for (int row = 9; row <= 14; ++row) {
    pc::locate(row, 22);
    pc::printText(optionTexts[row - 9], true);
  }
}

// Asks whether to quit; true when the answer starts with Y.
bool confirmQuit() {
  pc::locate(17, 22);
  const std::string reply =
      pc::inputLine("Do you really want to quit (Y/N) ", {pc::InputForm::singleItem, true, false});
  return normaliseYesNo(reply) == "Y";
}

}  // namespace

void mainMenu() {
  createPlanTables();
  for (;;) {
    // Keys left over from a war or a list must not answer the menu.
    flushKeyboard();
    drawMenu();
    pc::locate(15, 22);
    const std::string reply =
        pc::inputLine("Enter number of option ", {pc::InputForm::singleItem, false, false});
    std::string menuChoice = normaliseMenuReply(reply);
    if (menuChoice == "1" || menuChoice == "2" || menuChoice == "3") {
      runWar(menuChoice);
    } else if (menuChoice == "4") {
      printCityList();
    } else if (menuChoice == "5") {
      runScoring(0);
    } else if (menuChoice == "6") {
      if (confirmQuit()) throw pc::ProgramEnd{0};
    }
  }
}
