#include "scoring/scoring.h"

#include <string>

#include "display/services.h"
#include "scoring/score.h"
#include "scoring/top_ten.h"
#include "shell/utilities.h"

namespace {

void showScore(int16_t score) {
  clearScreen();
  printCentered(10, "Your score is " + numberText(score));
}

std::string askNameOnce() {
  printCentered(12, "You made the Top 10 !");
  printCentered(14, "What is your name ?");
  flushKeyboard();
  locate(16, 20);
  return inputLine("", {InputForm::singleItem, false, false});
}

// Asks again until the reply holds a name.
std::string askName() {
  for (;;) {
    const std::string reply = askNameOnce();
    if (!reply.empty()) return reply;
  }
}

void showTable(const TopTen& table) {
  clearScreen();
  printCentered(3, "The Top 10");
  printText("", true);
  printText(" Place  Rank                 Name" + std::string(25, ' ') + "Score", true);
  printText("", true);
  for (int i = 1; i <= topTenPlaces; ++i) {
    const TopTenEntry& entry = table.place(i);
    std::string name(entry.name.begin(), entry.name.end());
    printUsing("##    &         &       #########,", {i, rankTitle(entry.score), name, entry.score},
               true);
  }
}

}  // namespace

void runScoring(int side) {
  setScreenMode(8);
  setColor(15, 4);
  int16_t score = 0;
  if (side != 0) {
    score = warScore(side);
    showScore(score);
  }
  TopTen table = readTopTen();
  if (side != 0) {
    if (int place = topTenPlace(table, score)) {
      const std::string name = askName();
      enterTopTen(table, place, name, score);
      writeTopTen(table);
    }
  }
  showTable(table);
  sleepSeconds(0);
}
