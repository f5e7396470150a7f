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

}  // namespace

std::string shortLine(const std::string& line) {
  size_t hit = line.find(" hit");
  if (hit == std::string::npos || hit == 0 || line.find("Contact at T +") == std::string::npos)
    return line;
  size_t end = endsWith(line, " dead!")                ? line.size() - 6
               : endsWith(line, " additional deaths!") ? line.size() - 19
                                                       : 0;
  long dead = end ? numberBefore(line, end) : -1;
  if (dead < 0) return line;
  size_t city = line.find_last_not_of(' ', hit);
  bool again = line.compare(hit, 11, " hit again!") == 0;
  return line.substr(0, city + 1) + (again ? " again, " : ", ") + rounded(dead);
}

std::string SpokenFeed::spoken(const Announcement& announcement) {
  std::string text = spokenText(announcement);
  switch (announcement.kind) {
    case Announcement::Kind::typed:
    case Announcement::Kind::erased:
      typed = true;
      return text;
    case Announcement::Kind::list:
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
  return shortLine(text);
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
  listed = roundListed || roundRepeats;
  lastRound = std::move(round);
  round.clear();
  roundRepeats = roundListed = false;
  return said;
}
