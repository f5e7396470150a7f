// The pictures that ship with the game: whole, in mode 9, with the closing effects
// their screens need, drawn from their committed sources, and clear where the
// screens print over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/png_image.h"
#include "pc/state.h"
#include "routines/sgf_decode.h"

namespace {

const std::string sourceDir = SKARNFELD_SOURCE_DIR;

SgfPicture decodeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return decodeSgf(bytes);
}

// Every pixel of the text cells from column to column + length - 1 on the row.
bool cellsAreBlack(const SgfPicture& picture, int row, int column, int length) {
  for (int y = (row - 1) * 14; y < row * 14; ++y) {
    for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x) {
      if (picture.pixels[static_cast<size_t>(y) * picture.width + x] != 0) return false;
    }
  }
  return true;
}

TEST(ShippedPictures, WholeMode9PicturesWithTheirEffects) {
  struct Case {
    const char* file;
    int flags;
  };
  for (Case c : {Case{"WELCOME.SGF", 3}, Case{"CITYPIC.SGF", 0}}) {
    SgfPicture picture = decodeFile(sourceDir + "/data/" + c.file);
    EXPECT_EQ(picture.mode, 9) << c.file;
    EXPECT_TRUE(picture.complete) << c.file;
    EXPECT_EQ(picture.flags, c.flags) << c.file;
  }
}

TEST(ShippedPictures, MatchTheirSourceImages) {
  // A stale SGF (the source redrawn but not converted again) shows up here.
  for (std::string name : {"welcome", "citypic"}) {
    std::string upper = name == "welcome" ? "WELCOME" : "CITYPIC";
    SgfPicture picture = decodeFile(sourceDir + "/data/" + upper + ".SGF");
    RgbImage source = readPng(sourceDir + "/tools/data/art/" + name + ".png");
    ASSERT_EQ(source.width, picture.width) << name;
    ASSERT_EQ(source.height, picture.height) << name;
    int differing = 0;
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      if (pc::standardColour(picture.pixels[i]) != source.pixels[i]) ++differing;
    }
    EXPECT_EQ(differing, 0) << name;
  }
}

TEST(ShippedPictures, TextRowsAreLeftClear) {
  // The welcome lines scroll the picture up two rows: its text rows 24 and 25 stay
  // black behind the version and the credit.
  SgfPicture welcome = decodeFile(sourceDir + "/data/WELCOME.SGF");
  EXPECT_TRUE(cellsAreBlack(welcome, 24, 1, 80));
  EXPECT_TRUE(cellsAreBlack(welcome, 25, 1, 80));
  // The replay's town sign has black boards under the name and the population.
  SgfPicture town = decodeFile(sourceDir + "/data/CITYPIC.SGF");
  EXPECT_TRUE(cellsAreBlack(town, 21, 13, 10));
  EXPECT_TRUE(cellsAreBlack(town, 23, 15, 9));
}

}  // namespace
