#include "planning/plan_screen.h"

#include <algorithm>

#include "cities/city_table.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/text.h"
#include "planning/match_key.h"
#include "planning/mouse_picking.h"
#include "routines/utilities.h"

namespace {
std::string typedAnswer() {
  pc::locate(4, 1);
  return pc::inputLine("", pc::InputOptions{});
}
}  // namespace

void startPlanningScreen(int backgroundColour) {
  pc::setScreenMode(8);
  pc::setColor(15, backgroundColour);
}

void clearPlanningScreen() {
  pc::clearScreen();
}

void showCentered(int row, const std::string& text) {
  printCentered(row, text);
}

void showAt(int row, int column, const std::string& text) {
  pc::locate(row, column);
  pc::printText(text, true);
}

void listCities(int side, std::initializer_list<int> columns, int firstRow, int rows,
                ScreenNameMap& map, bool store) {
  int listed = std::min<int>(cityCount(side), static_cast<int>(columns.size()) * rows);
  for (int k = 0; k < listed; ++k) {
    int row = firstRow + k % rows;
    int column = columns.begin()[k / rows];
    std::string name = nameText(cities(side, k + 1).name);
    showAt(row, column, name);
    if (store) mapEntry(map, row, column) = name;
  }
}

std::string readAnswer(const ScreenNameMap& map, bool mouse) {
  if (!mouse) return typedAnswer();
  // With a mouse either device answers: a waiting key starts a typed line, of which
  // it is the first character, and the pointer stays hidden until Enter.
  std::string answer;
  if (!pc::keyWaiting()) mousePick(map, answer);
  if (!answer.empty() || !pc::keyWaiting()) return answer;
  mouseHide();
  answer = typedAnswer();
  mouseShow();
  return answer;
}

void showMessageScreen(bool mouse, bool alarm, const std::string& line, const std::string& more) {
  if (mouse) mouseHide();
  if (alarm) pc::beep();
  clearPlanningScreen();
  showCentered(12, line);
  if (!more.empty()) showCentered(14, more);
  showCentered(20, "Press any key to continue.");
  pc::sleepSeconds(0);
  // Without a mouse the key stays queued as the first key of the next typed answer, as
  // the game always had it; with one it would start a typed line the clicks cannot end.
  if (mouse && pc::keyWaiting()) pc::readKey();
  mouseShow();
}
