#pragma once
// Whether the game stands at its main menu or has gone from it into the network war (choice
// "3"), read from what it prints and what is typed at its prompt (header-only): the game
// itself is never asked.
#include <optional>
#include <string>

#include "pc/host.h"

class MenuWatch {
 public:
  // Each returns true when the war was chosen, false when the game is back at its menu (or
  // went on to a game of its own), nothing when neither happened.
  std::optional<bool> printed(const std::string& text) {
    if (text != prompt) return std::nullopt;
    atPrompt = true;
    typed.clear();
    return false;
  }
  void edited(char character, bool erased) {
    if (!atPrompt) return;
    if (!erased) {
      typed += character;
    } else if (!typed.empty()) {
      typed.pop_back();
    }
  }
  // The line typed at the prompt is in once its wait ends.
  std::optional<bool> awaited(pc::InputWait kind) {
    if (!atPrompt || kind != pc::InputWait::none) return std::nullopt;
    atPrompt = false;
    // The menu takes the first character of the reply's item, quoted or not.
    size_t first = typed.find_first_not_of(" \t");
    if (first != std::string::npos && typed[first] == '"') ++first;
    return first < typed.size() && typed[first] == '3';
  }

 private:
  static constexpr const char* prompt = "Enter number of option ";
  bool atPrompt = false;
  std::string typed;
};
