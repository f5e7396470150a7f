// The window's history keys: Ctrl+Up walks back from the newest announcement to the
// oldest, Ctrl+Down forward again to the newest, and a new announcement starts the walk anew.

#include "host/sdl/speech_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Walk {
  const char* name;
  std::vector<std::string> steps;  // "+text" adds an announcement, "<" and ">" are the keys
  std::vector<std::string> said;   // what the keys said, in order ("" for nothing)
};

const Walk walks[] = {
    {"nothing to say yet", {"<", ">"}, {"", ""}},
    {"back from the newest to the oldest, and no further",
     {"+a", "+b", "+c", "<", "<", "<", "<"},
     {"c", "b", "a", "a"}},
    {"forward again to the newest, and no further",
     {"+a", "+b", "+c", "<", "<", "<", ">", ">", ">"},
     {"c", "b", "a", "b", "c", "c"}},
    {"forward before any step back says the newest", {"+a", "+b", ">"}, {"b"}},
    {"a new announcement starts the walk at the newest",
     {"+a", "+b", "<", "<", "+c", "<", "<"},
     {"b", "a", "c", "b"}},
};

TEST(SpeechHistory, TheKeysWalkEveryAnnouncement) {
  for (const Walk& walk : walks) {
    SpeechHistory history;
    std::vector<std::string> said;
    for (const std::string& step : walk.steps) {
      if (step[0] == '+') {
        history.add(step.substr(1));
        continue;
      }
      auto text = step == "<" ? history.previous() : history.next();
      said.push_back(text.value_or(""));
    }
    EXPECT_EQ(said, walk.said) << walk.name;
  }
}

}  // namespace
