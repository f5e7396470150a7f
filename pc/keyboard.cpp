#include "pc/keyboard.h"

#include <cmath>
#include <limits>
#include <vector>

#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/page_access.h"
#include "pc/state.h"
#include "pc/text.h"

namespace pc {

std::string readKey() {
  KeyboardState& keyboard = keyboardState();
  if (keyboard.buffer.empty()) serviceHostNow();
  if (keyboard.buffer.empty()) {
    noteInputPoll(false);
    return "";
  }
  std::string key = keyboard.buffer.front();
  keyboard.buffer.pop_front();
  noteInputPoll(true);
  return key;
}

bool keyWaiting() {
  KeyboardState& keyboard = keyboardState();
  if (keyboard.buffer.empty()) host().service(host().monotonicSeconds(), false);
  return !keyboard.buffer.empty();
}

namespace {

// Waits for the next key of a line being typed.
std::string nextTypedKey() {
  KeyboardState& keyboard = keyboardState();
  for (;;) {
    if (!keyboard.buffer.empty()) {
      std::string key = keyboard.buffer.front();
      keyboard.buffer.pop_front();
      return key;
    }
    host().service(std::numeric_limits<double>::infinity(), true);
  }
}

// Echoes one typed character and notes the cell it took. A character echoed in the last
// column of the window's last row (or of the screen's last row below the window)
// scrolls the window: the cells noted in it move up a row, those below it stay.
void echoTyped(const std::string& key, std::vector<TextCursor>& cells) {
  const DisplayState& d = displayState();
  const TextCursor at = activeCursor();
  cells.push_back(at);
  printText(key, false);
  if (!d.mode || at.column != d.mode->columns || at.row < d.windowBottom) return;
  for (TextCursor& cell : cells) {
    if (cell.row >= d.windowTop && cell.row <= d.windowBottom) cell.row--;
  }
}

// Steps back to the cell of the last echoed character and blanks it.
void eraseTyped(std::vector<TextCursor>& cells) {
  const TextCursor cell = cells.back();
  cells.pop_back();
  // Before any mode the echo went to the terminal; a cell scrolled off the window is gone.
  if (!displayState().mode || cell.row < displayState().windowTop) return;
  eraseCell(cell.row, cell.column);
  activeCursor() = cell;
}

std::string readTypedLine() {
  std::string line;
  std::vector<TextCursor> cells;  // where each character of the line was echoed
  for (;;) {
    std::string key = nextTypedKey();
    if (key.size() != 1) continue;  // cursor and function keys do not edit the line
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 13) return line;
    if (c == 8) {
      if (line.empty()) continue;
      host().lineEdited(line.back(), true);
      line.pop_back();
      eraseTyped(cells);
      continue;
    }
    if (c < 32 || c == 127) continue;
    if (line.size() >= 255) continue;  // the line is full
    host().lineEdited(static_cast<char>(c), false);
    line += static_cast<char>(c);
    echoTyped(key, cells);
  }
}

bool isItemBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The single-item reading of a typed line; false when the line must be typed again.
bool parseSingleItem(const std::string& line, std::string& item) {
  size_t pos = 0;
  while (pos < line.size() && isItemBlank(line[pos])) ++pos;
  size_t rest;
  if (pos < line.size() && line[pos] == '"') {
    size_t close = line.find('"', pos + 1);
    if (close == std::string::npos) {
      item = line.substr(pos + 1);
      return true;
    }
    item = line.substr(pos + 1, close - pos - 1);
    rest = close + 1;
  } else {
    size_t end = line.find(',', pos);
    if (end == std::string::npos) end = line.size();
    item = line.substr(pos, end - pos);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    rest = end;
  }
  for (size_t i = rest; i < line.size(); ++i)
    if (line[i] != ' ') return false;
  return true;
}

}  // namespace

std::string inputLine(const std::string& prompt, InputOptions options) {
  for (;;) {
    printText(prompt + (options.questionMark ? "? " : ""), false);
    announceWait(InputWait::line);
    std::string line = readTypedLine();
    announceWait(InputWait::none);
    noteInputPoll(true);
    if (!options.stayOnLine) printText("", true);
    if (options.form == InputForm::wholeLine) return line;
    std::string item;
    if (parseSingleItem(line, item)) return item;
    // The reply's line is ended once, so "Redo from start" stands on the row under it.
    if (options.stayOnLine) printText("", true);
    printText("Redo from start", true);
  }
}

}  // namespace pc
