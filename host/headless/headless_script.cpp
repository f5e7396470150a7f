/*
 * Turns a script's text into a list of items, one for each line that is neither blank nor a
 * comment. parseScript hands a line to parseLine, which splits off the keyword, and parseItem
 * checks the rest and fills in the item; an 'on' line comes back into parseLine for the item after
 * its colon. Faults are thrown as ScriptError without a position and gain their line number on the
 * way out through parseScript.
 */
#include "host/headless/headless_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Two characters, a zero and then the scan code, so "up" becomes 0, 72. The zero is given by count
// because a string made from the literal "\0" would be empty.
std::string extendedKey(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

// The whole text has to be the number: "12x" stops at the x and is refused, as are an empty text
// and a leading plus sign.
template <typename Number>
bool readNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end;
}

// The words of a text separated by blanks.
std::vector<std::string> words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> result;
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

ScriptItem parseLine(const std::string& line);

// `on TEXT: ITEM`: TEXT ends at the first colon followed by a blank.
ScriptItem parseOn(const std::string& rest) {
  // A colon with no blank after it stays in the text: `on 12:30: key enter` looks for "12:30" and
  // carries out `key enter`.
  size_t colon = rest.find(": ");
  if (colon == std::string::npos || colon == 0)
    throw ScriptError("'on' needs a text, a colon, a blank and an item");
  ScriptItem item{};
  item.kind = ScriptKind::on;
  item.text = rest.substr(0, colon);
  ScriptItem action = parseLine(rest.substr(colon + 2));
  // Checked after the action is parsed, so a fault inside the action is reported first.
  if (action.kind == ScriptKind::on || action.kind == ScriptKind::after ||
      action.kind == ScriptKind::expect)
    throw ScriptError("'on' carries out an item that types, clicks or takes a shot");
  item.then.push_back(action);
  return item;
}

ScriptItem parseItem(const std::string& keyword, const std::string& rest, bool hasRest) {
  if (keyword == "on") return parseOn(hasRest ? rest : "");
  ScriptItem item{};
  auto fail = [&](const std::string& why) -> ScriptError {
    return ScriptError("'" + keyword + "' " + why);
  };
  // One blank after the keyword has been taken off; further leading blanks and any trailing ones
  // belong to the text.
  if (keyword == "type" || keyword == "expect" || keyword == "shot") {
    if (!hasRest || rest.empty()) throw fail("needs a text");
    item.kind = keyword == "type"     ? ScriptKind::type
                : keyword == "expect" ? ScriptKind::expect
                                      : ScriptKind::shot;
    item.text = rest;
  } else if (keyword == "line") {
    item.kind = ScriptKind::line;
    // A bare `line` is allowed and gives "\r" alone.
    item.text = rest + "\r";
  } else if (keyword == "key") {
    std::vector<std::string> names = words(rest);
    if (names.size() != 1) throw fail("needs one key name");
    std::string name = lowerCase(names[0]);
    // Shift has a kind of its own, as keyCode knows no code for it and would have it refused
    // below.
    if (name == "shift") {
      item.kind = ScriptKind::shift;
    } else {
      item.kind = ScriptKind::key;
      item.text = keyCode(name);
      if (item.text.empty()) throw fail("does not know the key " + names[0]);
    }
  } else if (keyword == "mouse") {
    std::vector<std::string> numbers = words(rest);
    if (numbers.size() != 2 || !readNumber(numbers[0], item.x) || !readNumber(numbers[1], item.y) ||
        item.x < 0 || item.y < 0)
      throw fail("needs two pixel numbers X Y");
    item.kind = ScriptKind::mouse;
  } else if (keyword == "click") {
    if (!words(rest).empty()) throw fail("takes nothing after it");
    item.kind = ScriptKind::click;
  } else if (keyword == "after") {
    std::vector<std::string> numbers = words(rest);
    // from_chars also reads "inf" and "nan", and nan passes the test for less than 0, so
    // finiteness needs its own test.
    if (numbers.size() != 1 || !readNumber(numbers[0], item.seconds) ||
        !std::isfinite(item.seconds) || item.seconds < 0)
      throw fail("needs a number of seconds, 0 or more");
    item.kind = ScriptKind::after;
  } else {
    throw ScriptError("unknown item '" + keyword + "'");
  }
  return item;
}

// One item from a line that holds one; the keyword ends at the first blank.
ScriptItem parseLine(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) throw ScriptError("an item is missing");
  // Only a blank ends the keyword. With a tab between them, key and enter are read as one unknown
  // keyword.
  size_t blank = line.find(' ', start);
  std::string keyword = line.substr(start, blank == std::string::npos ? blank : blank - start);
  bool hasRest = blank != std::string::npos;
  return parseItem(keyword, hasRest ? line.substr(blank + 1) : "", hasRest);
}

}  // namespace

// Names are matched in lower case, so the caller lowers them first, as parseItem does.
std::string keyCode(const std::string& name) {
  static const std::pair<const char*, int> plainKeys[] = {
      {"enter", '\r'}, {"esc", 27}, {"backspace", 8}, {"tab", '\t'}};
  static const std::pair<const char*, int> scanKeys[] = {{"f11", 133}, {"f12", 134}, {"up", 72},
                                                         {"down", 80}, {"left", 75}, {"right", 77}};
  for (const auto& [keyName, code] : plainKeys)
    if (name == keyName) return std::string(1, static_cast<char>(code));
  // F11 and F12 are in this table because their codes do not carry on from F10: 58 + 11 would give
  // 69, not 133.
  for (const auto& [keyName, code] : scanKeys)
    if (name == keyName) return extendedKey(code);
  int number = 0;
  if (name.size() >= 2 && name[0] == 'f' && readNumber(name.substr(1), number) && number >= 1 &&
      number <= 10)
    return extendedKey(58 + number);  // F1 to F10 have the scan codes 59 to 68
  return "";
}

std::vector<ScriptItem> parseScript(const std::string& scriptText) {
  std::vector<ScriptItem> items;
  std::istringstream stream(scriptText);
  int lineNumber = 0;
  for (std::string line; std::getline(stream, line);) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a script saved with CR LF
    size_t start = line.find_first_not_of(" \t");
    // A # opens a comment only as the first character that is not blank; later in a line it is
    // part of the item.
    if (start == std::string::npos || line[start] == '#') continue;
    try {
      items.push_back(parseLine(line));
    } catch (const ScriptError& error) {
      throw ScriptError("script line " + std::to_string(lineNumber) + ": " + error.what());
    }
    // Only the outer item gets the number; the item inside an 'on' keeps 0.
    items.back().lineNumber = lineNumber;
  }
  return items;
}
