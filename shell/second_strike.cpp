/*
 * Puts the second-strike question on the screen and returns its two replies as typed, leaving
 * their interpretation to the caller.
 */
#include "shell/second_strike.h"

#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/plan_tables.h"
#include "routines/utilities.h"

void showSecondStrikeQuestion() {
  pc::clearScreen();
  pc::setScreenMode(8);
  pc::setColor(15, 0);
  resetPlanTables();
  // Keys pressed while the strike was shown must not answer the question.
  flushKeyboard();
  printCentered(11, "Proceed with second strike ? ");
}

std::string readSecondStrikeReply() {
  // The reply is echoed from column 54, over the question's closing blank.
  pc::locate(11, 54);
  return pc::inputLine("", {pc::InputForm::singleItem, false, false});
}

std::string askSure() {
  pc::locate(13, 33);
  return pc::inputLine("Are you sure ", {pc::InputForm::singleItem, true, false});
}
