#include "host/common/spoken_feed.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// "1,398,776" at its end as 1398776; -1 when the text holds no number there.
long numberBefore(const std::string& text, size_t end) {
  size_t start = text.find_last_not_of("0123456789,", end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  long number = -1;
  for (size_t k = start; k < end; ++k) {
    if (text[k] != ',') number = (number < 0 ? 0 : number * 10) + (text[k] - '0');
  }
  return number;
}

std::string rounded(long number) {
  if (number < 1000) return std::to_string(number);
  if (number < 999500) return std::to_string(std::lround(number / 1e3)) + " thousand";
  long tenths = std::lround(number / 1e5);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10) text += "." + std::to_string(tenths % 10);
  return text + " million";
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where a hit report's " hit" follows its city; npos for any other line.
size_t hitAt(const std::string& line) {
  size_t hit = line.find(" hit");
  if (hit == 0 || line.find("Contact at T +") == std::string::npos) return std::string::npos;
  return hit;
}

// A slot's line said short once its screen's heading was left out: "9 left." for the
// launch sites still to choose, "Target for Bonn ?" for the question of a target.
std::string shortSlot(const std::string& text) {
  const std::string sites = "You have ", from = "Which city should the missiles launched from ";
  if (text.compare(0, sites.size(), sites) == 0 && endsWith(text, " left to choose.")) {
    size_t number = text.find(' ', sites.size());
    return text.substr(sites.size(), number - sites.size()) + " left.";
  }
  if (text.compare(0, from.size(), from) == 0 && endsWith(text, " hit ?"))
    return "Target for " + text.substr(from.size(), text.size() - from.size() - 6) + " ?";
  return text;
}

}  // namespace

std::string hitCity(const std::string& line) {
  size_t hit = hitAt(line);
  return hit == std::string::npos ? "" : trimmed(line.substr(0, hit));
}

std::string shortLine(const std::string& line, const std::string& side) {
  size_t hit = hitAt(line);
  if (hit == std::string::npos) return line;
  size_t end = endsWith(line, " dead!")                ? line.size() - 6
               : endsWith(line, " additional deaths!") ? line.size() - 19
                                                       : 0;
  long dead = end ? numberBefore(line, end) : -1;
  if (dead < 0) return line;
  size_t city = line.find_last_not_of(' ', hit);
  bool again = line.compare(hit, 11, " hit again!") == 0;
  return (side.empty() ? "" : side + " ") + line.substr(0, city + 1) + (again ? " again, " : ", ") +
         rounded(dead);
}

std::string SpokenFeed::spoken(const Announcement& announcement) {
  std::string text = spokenText(announcement);
  if (announcement.kind != Announcement::Kind::typed &&
      announcement.kind != Announcement::Kind::erased) {
    count = 10;  // a countdown shows nothing else
    announced = true;
  }
  switch (announcement.kind) {
    case Announcement::Kind::typed:
    case Announcement::Kind::erased:
      typed = true;
      return text;
    case Announcement::Kind::list:
      learnSides(announcement.lines);
      answer.clear();
      lastRound.clear();  // a new screen
      roundListed = true;
      heldList = text;
      return "";
    case Announcement::Kind::prompt:
      if (text != prompt) answer.clear();
      prompt = text;
      round.push_back(text);  // the question is always said
      return text;
    case Announcement::Kind::line:
      break;
  }
  if (typed) {
    typed = false;
    answer = text.compare(0, prompt.size(), prompt) == 0 ? text.substr(prompt.size()) : text;
    if (size_t first = answer.find_first_not_of(' '); first != std::string::npos)
      answer.erase(0, first);
    return text;
  }
  round.push_back(text);
  if (std::find(lastRound.begin(), lastRound.end(), text) != lastRound.end()) {
    roundRepeats = true;
    return "";
  }
  answer.clear();
  if (text == "Prepare for instant replay !") replaying = true;
  // "NATO, Enter cities to launch from. ...": the list that follows holds that side's cities.
  if (size_t comma = text.find(", Enter cities"); comma != std::string::npos)
    listSide = text.substr(0, comma);
  if (roundRepeats) return shortSlot(text);
  auto side = sides.find(hitCity(text));
  return shortLine(text, side == sides.end() ? "" : side->second);
}

// A list's headings name the side of the cities under them ("WTO Targets"); a list
// without headings holds the cities of the side its screen named.
void SpokenFeed::learnSides(const std::vector<std::string>& lines) {
  std::string side = std::exchange(listSide, {});
  for (const std::string& line : lines) {
    std::string entry = trimmed(line);
    if (endsWith(entry, " Targets") || endsWith(entry, " Cities"))
      side = entry.substr(0, entry.find(' '));
    else if (!side.empty())
      sides[entry] = side;
  }
}

std::string SpokenFeed::helpFor(const std::string& help) {
  if (help.empty() || !announced) return "";
  announced = false;
  return help;
}

std::string SpokenFeed::beeped(bool screenBlank) {
  if (!screenBlank || count < 0) return "";
  return std::to_string(count--);
}

std::string SpokenFeed::takeList() {
  return std::exchange(heldList, {});
}

std::string SpokenFeed::waiting(bool answerAwaited) {
  std::string said;
  if (answerAwaited && !answer.empty())
    said = "Not taken: " + answer + (listed ? ", not in the list." : ".");
  answer.clear();
  if (round.empty() && !roundListed) return said;  // the screen stays as it was
  // The replay's picture and its town were shown: the wait after them ends the replay.
  if (replaying &&
      std::find(round.begin(), round.end(), "Prepare for instant replay !") == round.end()) {
    replaying = false;
    said += std::string(said.empty() ? "" : " ") + "Replay ended.";
  }
  listed = roundListed || roundRepeats;
  lastRound = std::move(round);
  round.clear();
  roundRepeats = roundListed = false;
  return said;
}
