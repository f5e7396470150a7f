/*
 * Runs the end of a one-player war on screen: the score, a name prompt if the score earns a place,
 * then the Top 10 table. The table is read once, changed in memory and written back before it is
 * shown, so the screen and the file agree. With side 0 the score and prompt steps are skipped.
 */
#include "scoring/scoring_screen.h"

#include <string>

#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "routines/utilities.h"
#include "scoring/score.h"
#include "scoring/top_ten.h"

namespace {

void showScore(int16_t score) {
  pc::clearScreen();
  printCentered(10, "Your score is " + pc::numberText(score));
}

std::string askNameOnce() {
  printCentered(12, "You made the Top 10 !");
  printCentered(14, "What is your name ?");
  // Keys pressed before the question appeared would otherwise become part of the name.
  flushKeyboard();
  pc::locate(16, 20);
  return pc::inputLine("", {pc::InputForm::singleItem, false, false});
}

// Asks again until the reply holds a name.
std::string askName() {
  for (;;) {
    const std::string reply = askNameOnce();
    if (!reply.empty()) return reply;
  }
}

void showTable(const TopTen& table) {
  pc::clearScreen();
  printCentered(3, "The Top 10");
  pc::printText("", true);
  pc::printText(" Place  Rank                 Name" + std::string(25, ' ') + "Score", true);
  pc::printText("", true);
  for (int i = 1; i <= topTenPlaces; ++i) {
    const TopTenEntry& entry = table.place(i);
    // Takes all twenty characters, padding included, which keeps the score column in line.
    std::string name(entry.name.begin(), entry.name.end());
    pc::printUsing("##    &         &       #########,",
                   {i, rankTitle(entry.score), name, entry.score}, true);
  }
}

}  // namespace

void runScoring(int side) {
  pc::setScreenMode(8);
  pc::setColor(15, 4);
  int16_t score = 0;
  if (side != 0) {
    score = warScore(side);
    showScore(score);
  }
  TopTen table = readTopTen();
  if (side != 0) {
    // Place 0 means the score missed the table, so no name is asked and the file is not rewritten.
    if (int place = topTenPlace(table, score)) {
      const std::string name = askName();
      enterTopTen(table, place, name, score);
      writeTopTen(table);
    }
  }
  showTable(table);
  pc::sleepSeconds(0);
}
