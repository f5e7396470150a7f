
/*
 * Tests the Top 10 in memory, without a host or a file: the layout of one record, the place a
 * score earns, and the shifting when it is entered. Finding the place and entering it are separate
 * steps, so they are tested apart, with places counted from 1.
 */
#include "scoring/top_ten.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TopTenEntry entry(const std::string& name, int16_t score) {
  TopTenEntry e;
  // The blanks go in first because copy writes neither padding nor a terminator; it stops at 20
  // characters.
  e.name.fill(' ');
  name.copy(e.name.data(), e.name.size());
  e.score = score;
  return e;
}

TopTen tableOfScores(std::initializer_list<int16_t> scores) {
  TopTen table;
  int i = 0;
  for (int16_t score : scores) {
    // Raised before use, so names run from P1 and match their places. At most ten scores fit.
    ++i;
    table.place(i) = entry("P" + std::to_string(i), score);
  }
  return table;
}

std::string nameOf(const TopTenEntry& e) {
  return std::string(e.name.begin(), e.name.end());
}

TEST(TopTenEntry, TwentyNameBytesThenLittleEndianScore) {
  std::array<uint8_t, topTenRecordBytes> bytes{};
  encodeTopTenEntry(entry("ANNA", 5000), bytes);
  std::array<uint8_t, topTenRecordBytes> expected{'A', 'N', 'N', 'A'};
  std::fill(expected.begin() + 4, expected.begin() + 20, ' ');
  // 5000 is 0x1388, so the low byte 0x88 comes first and 0x13 follows.
  expected[20] = 0x88;
  expected[21] = 0x13;
  EXPECT_EQ(bytes, expected);

  encodeTopTenEntry(entry("X", -2), bytes);
  EXPECT_EQ(bytes[20], 0xfe);
  EXPECT_EQ(bytes[21], 0xff);
  TopTenEntry back = decodeTopTenEntry(bytes);
  EXPECT_EQ(back.score, -2);
  EXPECT_EQ(nameOf(back), "X" + std::string(19, ' '));
}

TEST(TopTenTable, NewScoreGoesAboveTheFirstScoreItReaches) {
  const TopTen table = tableOfScores({9000, 7000, 7000, 5000, 300, 200, 100, 50, 20, 10});
  struct Case {
    int16_t score;
    int place;
  };
  // A tie goes above its equals: 7000 takes place 2 and 6999 falls behind both, to 4. A score of 9
  // is under the tenth, 10, and gets 0 for no place.
  const Case cases[] = {{9001, 1}, {9000, 1}, {8999, 2}, {7000, 2}, {6999, 4},
                        {10, 10},  {9, 0},    {0, 0},    {32767, 1}};
  for (const Case& c : cases) EXPECT_EQ(topTenPlace(table, c.score), c.place) << c.score;
  EXPECT_EQ(topTenPlace(TopTen{}, 0), 1) << "an empty table takes any score, even 0";
}

TEST(TopTenTable, EnteringMovesTheLowerPlacesDown) {
  TopTen table = tableOfScores({9000, 7000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700});
  const TopTen before = table;
  // The name has 24 characters and is cut to 20, which leaves the blank after the second word as
  // the last byte.
  enterTopTen(table, 2, "Elizabeth Alexandra Mary", 7000);
  EXPECT_EQ(nameOf(table.place(2)), "Elizabeth Alexandra ");
  EXPECT_EQ(table.place(2).score, 7000);
  EXPECT_EQ(nameOf(table.place(1)), nameOf(before.place(1)));
  for (int i = 3; i <= 10; ++i) {
    EXPECT_EQ(nameOf(table.place(i)), nameOf(before.place(i - 1))) << i;
    EXPECT_EQ(table.place(i).score, before.place(i - 1).score) << i;
  }

  table = before;
  // At the last place nothing moves down; the old 700 is simply replaced.
  enterTopTen(table, 10, "Bob", 750);
  EXPECT_EQ(nameOf(table.place(10)), "Bob" + std::string(17, ' '));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(table.place(i).score, before.place(i).score);
}

}  // namespace
