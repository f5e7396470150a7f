// showPicture on the headless host: drawing, the closing effects, the welcome
// lines and the pictures that cannot be shown.
#include "display/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/pc_state.h"
#include "display/runtime_error.h"
#include "display/services.h"
#include "display/sgf_decode.h"
#include "host/headless/headless_host.h"
#include "tests/support/game_folder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A mode 9 picture whose row y has the colour 1 + y % 15 (never black), so that any
// shift or blanking of rows shows; then the flag byte.
Bytes stripedPicture(uint8_t flags) {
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

const std::vector<uint8_t>& screen() {
  return displayState().pages[0];
}
uint8_t screenPixel(int x, int y) {
  return screen()[static_cast<size_t>(y) * 640 + x];
}

// One row of the screen read back as text.
std::string textRow(const std::string& screenText, int row) {
  size_t start = 0;
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = screenText.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return screenText.substr(start, screenText.find('\n', start) - start);
}

// Runs the program on the host; it must end by returning or by ending the program.
void expectRuns(HeadlessHost& host, const std::function<void()>& program) {
  EXPECT_EQ(runHeadless(host, program), 0) << "a run-time error or a stopped run";
}

int beeps(const HeadlessHost& host) {
  return static_cast<int>(std::count_if(host.tones().begin(), host.tones().end(),
                                        [](const ToneRecord& tone) { return tone.isBeep; }));
}

class ShowPicture : public ::testing::Test {
 protected:
  GameFolder folder{GameFolder::empty};
  HeadlessHost host;
};

TEST_F(ShowPicture, DrawsTheDecodedPictureAndClosesTheFile) {
  Bytes bytes = stripedPicture(0);
  // A first row of its own: short, backward and clipped counts.
  Bytes firstRow{9, 12, 41, 13, 1, 14, 0, 10, 255, 11, 255, 2, 255};
  bytes.erase(bytes.begin(), bytes.begin() + 7);
  bytes.insert(bytes.begin(), firstRow.begin(), firstRow.end());
  folder.writeFile("CITYPIC.SGF", bytes);
  bool reopened = false;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          showPicture("CITYPIC.SGF");
                          EXPECT_EQ(currentScreenMode(), 9);
                          EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
                          openFile("CITYPIC.SGF", 1, FileKind::byte);
                          reopened = true;
                        }),
            0);
  EXPECT_TRUE(reopened) << "file 1 was left open";
  EXPECT_TRUE(host.tones().empty());
  EXPECT_LT(host.monotonicSeconds(), 1.0) << "flag byte 0: no wait";
}

TEST_F(ShowPicture, BlueAndRedPictureWithBeepAndBlinds) {
  Bytes bytes{7};
  for (int y = 0; y < 200; ++y) bytes.insert(bytes.end(), {1, 161, 4, 161});
  bytes.push_back(5);
  folder.writeFile("SPLIT.SGF", bytes);
  expectRuns(host, [] {
    showPicture("SPLIT.SGF");
    EXPECT_EQ(currentScreenMode(), 7);
    // Four passes blank the rows 0 to 3 of every five; rows 4, 9, 14, ... keep the picture.
    for (int y = 0; y < 200; ++y) {
      for (int x : {0, 159, 160, 319}) {
        int expected = y % 5 == 4 ? (x < 160 ? 1 : 4) : 0;
        ASSERT_EQ(screen()[y * 320 + x], expected) << x << "," << y;
      }
    }
  });
  EXPECT_EQ(beeps(host), 1);
  EXPECT_GT(host.monotonicSeconds(), 3.9) << "four passes of a second each";
}

TEST_F(ShowPicture, WelcomeLinesScrollThePictureUpTwoRows) {
  folder.writeFile("WELCOME.SGF", stripedPicture(0));
  const int versionColumn = 34, versionLength = 13;  // "Version 1.00D" centred
  expectRuns(host, [&] {
    showPicture("WELCOME.SGF");
    // Text cells hold only the red glyphs and their black background.
    auto isText = [](int row, int column, int length) {
      for (int y = (row - 1) * 14; y < row * 14; ++y)
        for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x)
          if (screenPixel(x, y) != 0 && screenPixel(x, y) != 4) return false;
      return true;
    };
    EXPECT_TRUE(isText(22, versionColumn, versionLength));
    for (int y = 0; y < 308; ++y) {
      for (int x : {0, versionColumn * 8 - 9, (versionColumn + versionLength) * 8 - 7, 639}) {
        ASSERT_EQ(screenPixel(x, y), 1 + (y + 28) % 15)
            << "moved up by 28 pixels: " << x << "," << y;
      }
    }
    for (int y = 308; y < 336; ++y)
      for (int x = 0; x < 640; x += 7) ASSERT_EQ(screenPixel(x, y), 0) << "rows 23 and 24 blank";
    // The credit stays on row 25, centred, with the picture's own rows around it.
    int creditStart = 640, creditEnd = 0;
    for (int x = 0; x < 640; ++x) {
      if (screenPixel(x, 336) == 1 + 336 % 15) continue;
      creditStart = std::min(creditStart, x);
      creditEnd = std::max(creditEnd, x);
    }
    ASSERT_LT(creditStart, creditEnd) << "credit printed on row 25";
    EXPECT_EQ(creditStart % 8, 0);
    int creditLength = (creditEnd - creditStart + 1) / 8;
    EXPECT_LE(creditLength, 78);
    EXPECT_EQ(creditStart / 8 + 1, std::nearbyint(40 - creditLength / 2.0)) << "centred";
    EXPECT_TRUE(isText(25, creditStart / 8 + 1, creditLength));
    EXPECT_EQ(displayState().foreground, 15);
  });
  std::string text = host.screenText();
  EXPECT_EQ(textRow(text, 22).substr(versionColumn - 1, versionLength), "Version 1.00D");
  EXPECT_NE(textRow(text, 25).find("Skarnfeld"), std::string::npos) << textRow(text, 25);
}

TEST_F(ShowPicture, WelcomeLinesOnlyForTheUpperCaseName) {
  Bytes bytes = stripedPicture(0);
  folder.writeFile("welcome.sgf", bytes);
  expectRuns(host, [&] {
    showPicture("welcome.sgf");
    EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
  });
  EXPECT_EQ(host.screenText().find("Version"), std::string::npos);
}

TEST_F(ShowPicture, WaitsForAKeyAndLeavesItInTheBuffer) {
  folder.writeFile("WORLD.SGF", stripedPicture(2));
  host.setScript("after 7\ntype x\n");
  std::string key;
  expectRuns(host, [&] {
    showPicture("WORLD.SGF");
    key = readKey();
  });
  EXPECT_GE(host.monotonicSeconds(), 7.0);
  EXPECT_EQ(key, "x");
}

TEST_F(ShowPicture, RefusedModeEndsTheProgramWithoutDrawing) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool create;
  };
  const Case cases[] = {{"SIX.SGF", {6, 1, 255, 1, 255, 1, 134, 0}, true},
                        {"MISSING.SGF", {}, false}};
  for (const Case& c : cases) {
    if (c.create) folder.writeFile(c.name, c.bytes);
    HeadlessHost run;
    bool returned = false, reopened = false;
    int exitCode = runHeadless(run, [&] {
      setScreenMode(8);
      fillBox(0, 0, 639, 199, 3);
      locate(5, 1);
      try {
        showPicture(c.name);
        returned = true;
      } catch (const ProgramEnd&) {
        openFile(c.name, 1, FileKind::byte);
        reopened = true;
        throw;
      }
    });
    EXPECT_EQ(exitCode, 1) << "a failure, not a quit: " << c.name;
    EXPECT_FALSE(returned) << c.name;
    EXPECT_TRUE(reopened) << "file 1 was left open: " << c.name;
    EXPECT_EQ(currentScreenMode(), 8) << c.name;
    EXPECT_EQ(cursorRow(), 6) << "message line ended: " << c.name;
    EXPECT_EQ(textRow(run.screenText(), 5).substr(0, 19), "Illegal screen mode") << c.name;
    EXPECT_EQ(screen()[3 * 640], 3) << "nothing drawn: " << c.name;
    EXPECT_TRUE(fs::exists(c.name)) << c.name;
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
  zeros.resize(100000, 0);
  for (const Case& c : {Case{"SHORT.SGF", tenRows, 10}, Case{"ZEROS.SGF", zeros, 0}}) {
    folder.writeFile(c.name, c.bytes);
    HeadlessHost run;
    expectRuns(run, [&] {
      setScreenMode(9);
      fillBox(0, 0, 639, 349, 3);
      showPicture(c.name);
      EXPECT_EQ(screenPixel(639, 0), c.drawnRows ? 5 : 3) << c.name;
      EXPECT_EQ(screenPixel(0, 0), c.drawnRows ? 5 : 0) << c.name;
      EXPECT_EQ(screenPixel(320, c.drawnRows), 3) << "old screen below: " << c.name;
      EXPECT_EQ(screenPixel(320, 349), 3) << c.name;
    });
    EXPECT_TRUE(run.tones().empty()) << "no flag byte: " << c.name;
  }
}

TEST_F(ShowPicture, FailedReadLeavesTheFileFreeForTheRetry) {
  Bytes bytes = stripedPicture(0);
  folder.writeFile("WORLD.SGF", bytes);
  host.failFileOperation("read", "WORLD.SGF", errDiskNotReady, 1);
  expectRuns(host, [&] {
    try {
      showPicture("WORLD.SGF");
      ADD_FAILURE() << "the read fault was not raised";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.number, errDiskNotReady);
    }
    showPicture("WORLD.SGF");
    EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
  });
}

TEST(ShippedWelcome, ShowsTheTitleAndWaitsWithABeep) {
  GameFolder folder;
  HeadlessHost host;
  host.setScript("after 3\nkey enter\n");
  expectRuns(host, [] { showPicture("WELCOME.SGF"); });
  EXPECT_EQ(beeps(host), 1);
  EXPECT_GE(host.monotonicSeconds(), 3.0);
  std::string text = host.screenText();
  EXPECT_NE(textRow(text, 22).find("Version 1.00D"), std::string::npos) << text;
  EXPECT_NE(textRow(text, 25).find("Skarnfeld"), std::string::npos) << text;
}

TEST(BlindsWipe, FivePassesBlankEveryRowOfTheLargestScreen) {
  HeadlessHost host;
  expectRuns(host, [] {
    setScreenMode(12);
    fillBox(0, 0, 639, 479, 9);
    blindsWipe(5);
    EXPECT_EQ(displayState().pages[0], std::vector<uint8_t>(640 * 480, 0));
  });
  EXPECT_GT(host.monotonicSeconds(), 4.9);
}

}  // namespace
