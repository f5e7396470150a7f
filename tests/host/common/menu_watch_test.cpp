// Reading from the game's prompts whether it went from its menu into the network war.
#include "host/common/menu_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr const char* menuPrompt = "Enter number of option ";

// What the game printed and what was typed at the prompt, a character a step ('\b' erases).
std::optional<bool> afterTyping(const std::string& prompt, const std::string& typed) {
  MenuWatch watch;
  EXPECT_EQ(watch.printed(prompt),
            prompt == menuPrompt ? std::optional<bool>(false) : std::nullopt);
  watch.awaited(pc::InputWait::line);
  for (char c : typed) watch.edited(c == '\b' ? 'x' : c, c == '\b');
  return watch.awaited(pc::InputWait::none);
}

TEST(MenuWatch, OnlyThreeTypedAtTheMenuIsTheWar) {
  struct Case {
    const char* prompt;
    std::string typed;
    std::optional<bool> war;
  };
  const Case cases[] = {
      {menuPrompt, "3", true},     {menuPrompt, "  3 ", true},
      {menuPrompt, "1", false},    {menuPrompt, "4\b3", true},
      {menuPrompt, "3\b1", false}, {menuPrompt, "31", true},
      {menuPrompt, "\"3\"", true}, {menuPrompt, "13", false},
      {menuPrompt, "", false},     {"Enter cities to launch from ", "3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(afterTyping(c.prompt, c.typed), c.war) << c.typed;
}

TEST(MenuWatch, WhatIsTypedAfterTheMenuIsNotRead) {
  MenuWatch watch;
  watch.printed(menuPrompt);
  for (char c : std::string("1")) watch.edited(c, false);
  EXPECT_EQ(watch.awaited(pc::InputWait::none), false);
  watch.printed("Enter cities to launch from ");
  watch.edited('3', false);
  EXPECT_EQ(watch.awaited(pc::InputWait::none), std::nullopt);
}

}  // namespace
