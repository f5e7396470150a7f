// showPicture through the device services: drawing, the closing effects, the
// welcome lines and the pictures that cannot be shown.
#include "display/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "display/pc_state.h"
#include "display/runtime_error.h"
#include "display/services.h"
#include "display/sgf_decode.h"
#include "host/common/screen_text.h"
#include "tests/display/fake_host.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A mode 9 picture whose row y has the colour 1 + y % 15 (never black), so that any
// shift or blanking of rows shows; then the flag byte.
Bytes stripedPicture(uint8_t flags) {
  // With braces this is one byte of value 9, the mode; parentheses would make nine zero bytes.
  // Three runs a row follow, since a count is a single byte and cannot exceed 255.
  Bytes bytes{9};
  for (int y = 0; y < 350; ++y) {
    uint8_t colour = static_cast<uint8_t>(1 + y % 15);
    for (uint8_t count : {255, 255, 134}) {
      bytes.push_back(colour);
      bytes.push_back(count);
    }
  }
  bytes.push_back(flags);
  return bytes;
}

// Host whose next reads of a file fail with "Disk not ready".
class FailingReads : public FakeHost {
 public:
  // How many reads are still to fail. At 0 the host behaves like a plain FakeHost.
  int failuresLeft = 0;
  int fileFault(const std::string& operation, const std::string& name) override {
    // Each failed read uses up one failure, so a retry gets through. Other operations go to
    // FakeHost even while failures are left.
    if (operation == "read" && failuresLeft > 0) {
      --failuresLeft;
      return errDiskNotReady;
    }
    return FakeHost::fileFault(operation, name);
  }
};

// Gives each test an empty folder of its own as the current directory, because showPicture is
// called with bare file names. The fake host is a member, so it exists before SetUp and outlives
// TearDown.
class ShowPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = fs::current_path();
    // The process number and the test name keep test programs running at the same time out of each
    // other's folders.
    dir = fs::temp_directory_path() /
          ("skarnfeld-picture-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    // Files are closed and the old directory restored before the folder is deleted, so nothing
    // still uses it.
    closeFiles();
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  static void writeFile(const std::string& name, const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before showPicture opens it.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // One row of the visible page read back as text.
  static std::string textRow(int row) {
    // Rows count from 1: the loop passes row - 1 line ends, so row 3 starts after the second. Too
    // few rows give an empty string, and a last row without a line end is taken to the end of the
    // text.
    std::string text = visibleScreenText();
    size_t start = 0;
    for (int r = 1; r < row && start != std::string::npos; ++r) {
      start = text.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "";
    return text.substr(start, text.find('\n', start) - start);
  }
  static const std::vector<uint8_t>& screen() { return displayState().pages[0]; }
  // Right only for modes 640 pixels wide; the mode 7 test indexes with 320 itself.
  static uint8_t screenPixel(int x, int y) { return screen()[static_cast<size_t>(y) * 640 + x]; }

  FailingReads fake;
  fs::path previous, dir;
};

TEST_F(ShowPicture, DrawsTheDecodedPictureAndClosesTheFile) {
  Bytes bytes = stripedPicture(0);
  // A few runs of their own in the first row: short, backward and clipped counts.
  Bytes firstRow{9, 12, 41, 13, 1, 14, 0, 10, 255, 11, 255, 2, 255};
  // The seven bytes removed are the mode and the first row's three runs. The replacement brings
  // its own mode byte and six runs.
  bytes.erase(bytes.begin(), bytes.begin() + 7);
  bytes.insert(bytes.begin(), firstRow.begin(), firstRow.end());
  writeFile("CITYPIC.SGF", bytes);
  showPicture("CITYPIC.SGF");
  EXPECT_EQ(currentScreenMode(), 9);
  // The expected pixels come from the decoder itself, so this compares what was drawn with what
  // was decoded and does not test the decoding.
  EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
  EXPECT_TRUE(fake.tones.empty());
  EXPECT_LT(fake.now, 1.0) << "flag byte 0: no wait";
  EXPECT_NO_THROW(openFile("CITYPIC.SGF", 1, FileKind::byte)) << "file 1 was closed";
}

TEST_F(ShowPicture, BlueAndRedPictureWithBeepAndBlinds) {
  Bytes bytes{7};
  for (int y = 0; y < 200; ++y) bytes.insert(bytes.end(), {1, 161, 4, 161});
  bytes.push_back(5);
  writeFile("SPLIT.SGF", bytes);
  showPicture("SPLIT.SGF");
  EXPECT_EQ(currentScreenMode(), 7);
  ASSERT_EQ(fake.tones.size(), 1u) << "the beep";
  EXPECT_GT(fake.now, 3.9) << "four passes of a second each";
  // Four passes blank the rows 0 to 3 of every five; rows 4, 9, 14, ... keep the picture.
  for (int y = 0; y < 200; ++y) {
    for (int x : {0, 159, 160, 319}) {
      // Row 3 is blank, while row 4 shows colour 1 up to x = 159 and colour 4 from x = 160.
      int expected = y % 5 == 4 ? (x < 160 ? 1 : 4) : 0;
      ASSERT_EQ(screen()[y * 320 + x], expected) << x << "," << y;
    }
  }
}

TEST_F(ShowPicture, WelcomeLinesScrollThePictureUpTwoRows) {
  writeFile("WELCOME.SGF", stripedPicture(0));
  showPicture("WELCOME.SGF");
  // Text cells hold only the red glyphs and their black background.
  auto isText = [](int row, int column, int length) {
    // Cells are 8 by 14 pixels, so row 22 covers y 294 to 307 and column 34 starts at x = 264.
    for (int y = (row - 1) * 14; y < row * 14; ++y)
      for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x)
        if (screenPixel(x, y) != 0 && screenPixel(x, y) != 4) return false;
    return true;
  };
  const int versionColumn = 34, versionLength = 13;  // "Version 1.00D" centred
  EXPECT_TRUE(isText(22, versionColumn, versionLength));
  for (int y = 0; y < 308; ++y) {
    // The version line covers x 264 to 367; 263 and 369 lie just outside it and must show the
    // picture, as must both screen edges.
    for (int x : {0, versionColumn * 8 - 9, (versionColumn + versionLength) * 8 - 7, 639}) {
      // Two text rows are 28 pixels, so y now holds what was at y + 28: the top row has colour 1 +
      // 28 % 15 = 14.
      ASSERT_EQ(screenPixel(x, y), 1 + (y + 28) % 15) << "moved up by 28 pixels: " << x << "," << y;
    }
  }
  for (int y = 308; y < 336; ++y)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(screenPixel(x, y), 0) << "rows 23 and 24 blank";
  // The credit stays on row 25, centred, with the picture's own rows around it.
  int creditStart = 640, creditEnd = 0;
  for (int x = 0; x < 640; ++x) {
    // Pixel row 336 is the top of text row 25 and had colour 7. The credit's cells hold only 0 and
    // 4, so any other colour than 7 marks their extent.
    if (screenPixel(x, 336) == 1 + 336 % 15) continue;
    creditStart = std::min(creditStart, x);
    creditEnd = std::max(creditEnd, x);
  }
  // Without a credit the start stays 640 and the end 0, which fails here before the widths are
  // worked out.
  ASSERT_LT(creditStart, creditEnd) << "credit printed on row 25";
  EXPECT_EQ(creditStart % 8, 0);
  EXPECT_LE(creditEnd - creditStart + 1, 78 * 8);
  int creditLength = (creditEnd - creditStart + 1) / 8;
  // nearbyint rounds halves to the even number by default. A length of 13 gives 33.5 and so column
  // 34, the column of the version line above.
  EXPECT_EQ(creditStart / 8 + 1, std::nearbyint(40 - creditLength / 2.0)) << "centred";
  EXPECT_TRUE(isText(25, creditStart / 8 + 1, (creditEnd - creditStart + 1) / 8));
  EXPECT_EQ(displayState().foreground, 15);

  std::string row22 = textRow(22), row25 = textRow(25);
  EXPECT_EQ(row22.substr(versionColumn - 1, versionLength), "Version 1.00D");
  EXPECT_NE(row25.find("Skarnfeld"), std::string::npos) << row25;
}

TEST_F(ShowPicture, WelcomeLinesOnlyForTheUpperCaseName) {
  Bytes bytes = stripedPicture(0);
  writeFile("welcome.sgf", bytes);
  showPicture("welcome.sgf");
  EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
}

TEST_F(ShowPicture, WaitsForAKeyAndLeavesItInTheBuffer) {
  writeFile("WORLD.SGF", stripedPicture(2));
  fake.keyAt(7.0, "x");
  showPicture("WORLD.SGF");
  // The clock shows that the call waited for the key, and readKey shows that the wait did not
  // consume it.
  EXPECT_GE(fake.now, 7.0);
  EXPECT_EQ(readKey(), "x");
}

TEST_F(ShowPicture, RefusedModeEndsTheProgramWithoutDrawing) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool create;
  };
  // The first file names a mode that is refused; the second does not exist, is created empty when
  // opened, and so has no mode byte at all.
  const Case cases[] = {{"SIX.SGF", {6, 1, 255, 1, 255, 1, 134, 0}, true},
                        {"MISSING.SGF", {}, false}};
  for (const Case& c : cases) {
    if (c.create) writeFile(c.name, c.bytes);
    setScreenMode(8);
    // A known mode, colour and cursor position make any change visible. The message lands on text
    // row 5, well below the pixel row checked for drawing.
    fillBox(0, 0, 639, 199, 3);
    locate(5, 1);
    EXPECT_THROW(showPicture(c.name), ProgramEnd) << c.name;
    EXPECT_EQ(currentScreenMode(), 8) << c.name;
    EXPECT_EQ(cursorRow(), 6) << "message line ended: " << c.name;
    EXPECT_EQ(textRow(5).substr(0, 19), "Illegal screen mode") << c.name;
    EXPECT_EQ(screen()[3 * 640], 3) << "nothing drawn: " << c.name;
    EXPECT_TRUE(fs::exists(c.name)) << c.name;
    EXPECT_NO_THROW(openFile(c.name, 1, FileKind::byte)) << "file 1 was closed: " << c.name;
    // The check above has just opened file 1 again, and the next round needs that number free.
    closeFiles();
  }
  EXPECT_EQ(fs::file_size("MISSING.SGF"), 0u) << "created empty";
}

TEST_F(ShowPicture, FileEndingEarlyDrawsWhatItHasOverTheOldScreen) {
  struct Case {
    const char* name;
    Bytes bytes;
    int drawnRows;
  };
  Bytes tenRows{9};
  for (int y = 0; y < 10; ++y) tenRows.insert(tenRows.end(), {5, 255, 5, 255, 5, 134});
  tenRows.push_back(1);  // half a run, not a flag byte
  Bytes zeros{9, 5, 101};
  // After the first run come only zero bytes, to the end of a file of 100000 bytes.
  zeros.resize(100000, 0);
  for (const Case& c : {Case{"SHORT.SGF", tenRows, 10}, Case{"ZEROS.SGF", zeros, 0}}) {
    writeFile(c.name, c.bytes);
    setScreenMode(9);
    fillBox(0, 0, 639, 349, 3);
    // The fake host is shared by both rounds, so its tones are cleared for each.
    fake.tones.clear();
    showPicture(c.name);
    EXPECT_TRUE(fake.tones.empty()) << "no flag byte: " << c.name;
    // Ten drawn rows show 5 at both ends of the first row. The file of zeros changes only the left
    // end, to 0, and leaves the old 3 at the right.
    EXPECT_EQ(screenPixel(639, 0), c.drawnRows ? 5 : 3) << c.name;
    EXPECT_EQ(screenPixel(0, 0), c.drawnRows ? 5 : 0) << c.name;
    EXPECT_EQ(screenPixel(320, c.drawnRows), 3) << "old screen below: " << c.name;
    EXPECT_EQ(screenPixel(320, 349), 3) << c.name;
  }
}

TEST_F(ShowPicture, FailedReadLeavesTheFileFreeForTheRetry) {
  Bytes bytes = stripedPicture(0);
  writeFile("WORLD.SGF", bytes);
  fake.failuresLeft = 1;
  try {
    showPicture("WORLD.SGF");
    FAIL() << "the read fault was not raised";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.number, errDiskNotReady);
  }
  // The second call opens the file under the same number, which works only if the failed call let
  // go of it.
  showPicture("WORLD.SGF");
  EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
}

TEST(BlindsWipe, FivePassesBlankEveryRowOfTheLargestScreen) {
  FakeHost fake;
  setScreenMode(12);
  fillBox(0, 0, 639, 479, 9);
  // Four passes leave rows 4, 9, 14 and so on; the fifth takes these too, so the whole page must
  // be 0.
  blindsWipe(5);
  EXPECT_EQ(displayState().pages[0], std::vector<uint8_t>(640 * 480, 0));
  EXPECT_GT(fake.now, 4.9);
}

}  // namespace
