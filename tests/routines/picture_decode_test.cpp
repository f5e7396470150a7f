// The SGF row rule, decoded in memory: overlapping runs, short and backward counts,
// refused modes, files that end early, and the pictures that ship with the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "routines/sgf_decode.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Runs = std::vector<std::pair<uint8_t, uint8_t>>;

Bytes sgfFile(uint8_t mode, int rows, const Runs& rowRuns) {
  Bytes bytes{mode};
  for (int y = 0; y < rows; ++y) {
    for (auto [colour, count] : rowRuns) {
      bytes.push_back(colour);
      bytes.push_back(count);
    }
  }
  return bytes;
}

uint8_t pixel(const SgfPicture& picture, int x, int y) {
  return picture.pixels.at(static_cast<size_t>(y) * picture.width + x);
}

TEST(SgfDecode, SplitRowsOfTheBlueAndRedPicture) {
  Bytes bytes = sgfFile(7, 200, {{1, 161}, {4, 161}});
  bytes.push_back(5);
  SgfPicture picture = decodeSgf(bytes);
  ASSERT_EQ(picture.mode, 7);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  EXPECT_TRUE(picture.complete);
  EXPECT_EQ(picture.flags, 5);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(pixel(picture, x, y), x < 160 ? 1 : 4) << x << "," << y;
  }
}

TEST(SgfDecode, LongestRunThenTheRestOfTheRow) {
  // (2, 255) leaves x at 254; (3, 67) runs from 254 past the edge and ends the row.
  Bytes bytes = sgfFile(7, 1, {{2, 255}, {3, 67}});
  Bytes rest = sgfFile(7, 199, {{9, 255}, {10, 67}});
  bytes.insert(bytes.end(), rest.begin() + 1, rest.end());
  bytes.push_back(6);
  SgfPicture picture = decodeSgf(bytes);
  ASSERT_TRUE(picture.complete);
  EXPECT_EQ(picture.flags, 6);
  EXPECT_EQ(pixel(picture, 253, 0), 2);
  EXPECT_EQ(pixel(picture, 254, 0), 3);
  EXPECT_EQ(pixel(picture, 319, 0), 3);
  EXPECT_EQ(pixel(picture, 0, 1), 9);
  EXPECT_EQ(pixel(picture, 254, 199), 10);
}

TEST(SgfDecode, ShortAndBackwardCounts) {
  struct Case {
    const char* name;
    Runs runs;  // one row of mode 7 (the file may stop inside it)
    std::vector<std::pair<int, uint8_t>> expected;  // x and colour in row 0
    bool complete;
  };
  const Case cases[] = {
      // A count of 1 sets one pixel and leaves x on it.
      {"one pixel, file ends", {{1, 101}, {2, 1}}, {{99, 1}, {100, 2}, {101, 0}}, false},
      {"one pixel, next run starts on it", {{1, 101}, {2, 1}, {3, 221}}, {{99, 1}, {100, 3}}, true},
      // A count of 0 sets one pixel and moves x one back.
      {"zero, file ends", {{1, 101}, {2, 0}, {4, 1}}, {{98, 1}, {99, 4}, {100, 2}}, false},
      {"zero, next run starts one back",
       {{1, 101}, {2, 0}, {3, 222}},
       {{98, 1}, {99, 3}, {100, 3}, {319, 3}},
       true},
      // Zeros at the left edge walk off it without drawing there.
      {"zeros past the left edge",
       {{5, 0}, {6, 0}, {7, 0}, {8, 255}, {8, 69}},
       {{0, 8}, {319, 8}},
       false},
  };
  for (const Case& c : cases) {
    Bytes bytes = sgfFile(7, 1, c.runs);
    if (c.complete) {
      Bytes rest = sgfFile(7, 199, {{1, 255}, {1, 67}});
      bytes.insert(bytes.end(), rest.begin() + 1, rest.end());
    }
    SgfPicture picture = decodeSgf(bytes);
    EXPECT_EQ(picture.complete, c.complete) << c.name;
    for (auto [x, colour] : c.expected)
      EXPECT_EQ(pixel(picture, x, 0), colour) << c.name << " x=" << x;
  }
}

TEST(SgfDecode, RefusedModeBytes) {
  for (uint8_t mode : {0, 5, 6, 14, 255}) {
    SgfPicture picture = decodeSgf(sgfFile(mode, 200, {{1, 161}, {4, 161}}));
    EXPECT_EQ(picture.mode, 0) << int(mode);
    EXPECT_TRUE(picture.pixels.empty()) << int(mode);
    EXPECT_FALSE(picture.complete) << int(mode);
  }
  EXPECT_EQ(decodeSgf({}).mode, 0);
}

TEST(SgfDecode, EveryPictureModeHasItsSize) {
  const int sizes[][3] = {{1, 320, 200},  {2, 640, 200},  {3, 720, 348}, {4, 640, 400},
                          {7, 320, 200},  {8, 640, 200},  {9, 640, 350}, {10, 640, 350},
                          {11, 640, 480}, {12, 640, 480}, {13, 320, 200}};
  for (auto [mode, width, height] : sizes) {
    Runs row;
    for (int left = width; left > 0; left -= 200)
      row.push_back({3, uint8_t(std::min(left, 200) + 1)});
    SgfPicture picture = decodeSgf(sgfFile(uint8_t(mode), height, row));
    EXPECT_EQ(picture.width, width) << mode;
    EXPECT_EQ(picture.height, height) << mode;
    EXPECT_TRUE(picture.complete) << mode;
    EXPECT_EQ(pixel(picture, width - 1, height - 1), 3) << mode;
  }
}

TEST(SgfDecode, FileEndingEarlyKeepsWhatWasDrawn) {
  // Ten whole rows, then half a run.
  Bytes bytes = sgfFile(9, 10, {{14, 255}, {14, 255}, {14, 134}});
  bytes.push_back(12);
  SgfPicture picture = decodeSgf(bytes);
  EXPECT_FALSE(picture.complete);
  EXPECT_EQ(picture.flags, 0);
  EXPECT_EQ(pixel(picture, 639, 9), 14);
  EXPECT_EQ(pixel(picture, 0, 10), 0);
}

TEST(SgfDecode, MissingFlagByteMeansNoEffects) {
  SgfPicture picture = decodeSgf(sgfFile(7, 200, {{1, 161}, {4, 161}}));
  EXPECT_TRUE(picture.complete);
  EXPECT_EQ(picture.flags, 0);
}

TEST(SgfDecode, EndlessZerosStopAtTheEndOfTheFile) {
  // Zero counts make x run backwards for ever; only the end of the bytes stops it.
  // Forty zero runs blank the pixels 100 down to 61 of the first run.
  Bytes bytes{9, 5, 101};
  bytes.resize(bytes.size() + 80, 0);
  SgfPicture picture = decodeSgf(bytes);
  EXPECT_EQ(picture.mode, 9);
  EXPECT_FALSE(picture.complete);
  EXPECT_EQ(picture.flags, 0);
  EXPECT_EQ(pixel(picture, 60, 0), 5);
  EXPECT_EQ(pixel(picture, 61, 0), 0);
  EXPECT_EQ(pixel(picture, 100, 0), 0);

  bytes.resize(2000000, 0);
  picture = decodeSgf(bytes);
  EXPECT_FALSE(picture.complete);
  EXPECT_EQ(pixel(picture, 0, 0), 0);
}

}  // namespace
