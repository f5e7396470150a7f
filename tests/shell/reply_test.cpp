/*
 * Runs a table of typed replies through both normalisers: each skips leading spaces and keeps one
 * character, which the yes/no one also upper-cases.
 */
#include "shell/reply.h"

#include <gtest/gtest.h>

namespace {

TEST(Replies, NormalisedToTheirFirstCharacter) {
  struct Case {
    const char* reply;
    const char* menu;
    const char* yesNo;
  } cases[] = {{"  3", "3", "3"}, {"12", "1", "1"},   {"5x", "5", "5"},   {"", "", ""},
               {"   ", "", ""},   {"y", "y", "Y"},    {" yes", "y", "Y"}, {"Yes please", "Y", "Y"},
               {"no", "n", "N"},  {"\tY", "\t", "\t"}};
  // A leading tab is kept, so "\tY" gives a tab, not Y.
  for (const Case& c : cases) {
    EXPECT_EQ(normaliseMenuReply(c.reply), c.menu) << c.reply;
    EXPECT_EQ(normaliseYesNo(c.reply), c.yesNo) << c.reply;
  }
}

}  // namespace
