// showPicture on the headless host: drawing, the closing effects and the pictures that
// cannot be shown.

#include "routines/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "routines/sgf_decode.h"
#include "tests/support/game_folder.h"
#include "tests/support/picture_checks.h"

namespace fs = std::filesystem;

namespace {

// Members are destroyed in reverse order, so the host goes before the folder its files lie in.
class ShowPicture : public ::testing::Test {
 protected:
  GameFolder folder{GameFolder::empty};
  HeadlessHost host;
};

TEST_F(ShowPicture, PrintsNothingOverThePictureOfItsOwn) {
  Bytes bytes = stripedPicture(0);
  folder.writeFile("WELCOME.SGF", bytes);
  expectRuns(host, [&] {
    showPicture("WELCOME.SGF");
    EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
  });
  EXPECT_EQ(host.screenText().find("Version"), std::string::npos);
}

TEST_F(ShowPicture, DrawsTheDecodedPictureAndClosesTheFile) {
  Bytes bytes = stripedPicture(0);
  // A first row of its own: short, backward and clipped counts.
  Bytes firstRow{9, 12, 41, 13, 1, 14, 0, 10, 255, 11, 255, 2, 255};
  // The seven bytes dropped are the mode byte and a first row of three two-byte runs. In the new
  // row 41 pixels leave x at 40, the count of 1 keeps it there, 0 moves it back to 39, and the
  // runs of 255 take it to 293, 547 and 801, past the edge at 640, which ends the row.
  bytes.erase(bytes.begin(), bytes.begin() + 7);
  bytes.insert(bytes.begin(), firstRow.begin(), firstRow.end());
  folder.writeFile("CITYPIC.SGF", bytes);
  bool reopened = false;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          showPicture("CITYPIC.SGF");
                          EXPECT_EQ(pc::currentScreenMode(), 9);
                          EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
                          // File number 1 cannot be opened twice, so getting past this call proves
                          // that showPicture closed it.
                          pc::openFile("CITYPIC.SGF", 1, pc::FileKind::byte);
                          reopened = true;
                        }),
            0);
  EXPECT_TRUE(reopened) << "file 1 was left open";
  EXPECT_TRUE(host.tones().empty());
  EXPECT_LT(host.monotonicSeconds(), 1.0) << "flag byte 0: no wait";
}

TEST_F(ShowPicture, BlueAndRedPictureWithBeepAndBlinds) {
  Bytes bytes{7};
  // The runs share a pixel: the first paints 0 to 160 and leaves x on 160, where the second
  // starts, so colour 4 begins at 160.
  for (int y = 0; y < 200; ++y) bytes.insert(bytes.end(), {1, 161, 4, 161});
  bytes.push_back(5);
  folder.writeFile("SPLIT.SGF", bytes);
  expectRuns(host, [] {
    showPicture("SPLIT.SGF");
    EXPECT_EQ(pc::currentScreenMode(), 7);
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

TEST_F(ShowPicture, WaitsForAKeyAndLeavesItInTheBuffer) {
  folder.writeFile("WORLD.SGF", stripedPicture(2));
  host.setScript("after 7\ntype x\n");
  std::string key;
  expectRuns(host, [&] {
    showPicture("WORLD.SGF");
    // Had showPicture taken the key out of the buffer to end its wait, nothing would be left to
    // read here.
    key = pc::readKey();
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
  // Opening the missing file creates it empty, so it has no mode byte and is refused in the same
  // way as mode 6.
  const Case cases[] = {{"SIX.SGF", {6, 1, 255, 1, 255, 1, 134, 0}, true},
                        {"MISSING.SGF", {}, false}};
  for (const Case& c : cases) {
    if (c.create) folder.writeFile(c.name, c.bytes);
    HeadlessHost run;
    bool returned = false, reopened = false;
    int exitCode = runHeadless(run, [&] {
      pc::setScreenMode(8);
      pc::fillBox(0, 0, 639, 199, 3);
      pc::locate(5, 1);
      try {
        showPicture(c.name);
        returned = true;
      } catch (const pc::ProgramEnd&) {
        pc::openFile(c.name, 1, pc::FileKind::byte);
        reopened = true;
        throw;
      }
    });
    EXPECT_EQ(exitCode, 1) << "a failure, not a quit: " << c.name;
    EXPECT_FALSE(returned) << c.name;
    EXPECT_TRUE(reopened) << "file 1 was left open: " << c.name;
    EXPECT_EQ(pc::currentScreenMode(), 8) << c.name;
    EXPECT_EQ(pc::cursorRow(), 6) << "message line ended: " << c.name;
    EXPECT_EQ(textRow(run.screenText(), 5).substr(0, 19), "Illegal screen mode") << c.name;
    // The first pixel of row 3 keeps the fill colour. It lies above the message, whose text row 5
    // covers the pixel rows 32 to 39 in mode 8.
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
  // The three runs leave x at 254, 508 and 641, so each group of six bytes fills one row of 640.
  for (int y = 0; y < 10; ++y) tenRows.insert(tenRows.end(), {5, 255, 5, 255, 5, 134});
  tenRows.push_back(1);  // half a run, not a flag byte
  Bytes zeros{9, 5, 101};
  // The first run paints 0 to 100; 101 zero runs then blank it from 100 back to 0, and the others
  // go on past the left edge without drawing. Row 0 is never finished, hence 0 drawn rows.
  zeros.resize(100000, 0);
  for (const Case& c : {Case{"SHORT.SGF", tenRows, 10}, Case{"ZEROS.SGF", zeros, 0}}) {
    folder.writeFile(c.name, c.bytes);
    HeadlessHost run;
    expectRuns(run, [&] {
      pc::setScreenMode(9);
      pc::fillBox(0, 0, 639, 349, 3);
      showPicture(c.name);
      EXPECT_EQ(screenPixel(639, 0), c.drawnRows ? 5 : 3) << c.name;
      EXPECT_EQ(screenPixel(0, 0), c.drawnRows ? 5 : 0) << c.name;
      // drawnRows is also the first row left unfinished: 10 for SHORT.SGF, and 0 for ZEROS.SGF,
      // which touched that row only up to x 100.
      EXPECT_EQ(screenPixel(320, c.drawnRows), 3) << "old screen below: " << c.name;
      EXPECT_EQ(screenPixel(320, 349), 3) << c.name;
    });
    EXPECT_TRUE(run.tones().empty()) << "no flag byte: " << c.name;
  }
}

TEST_F(ShowPicture, FailedReadLeavesTheFileFreeForTheRetry) {
  Bytes bytes = stripedPicture(0);
  folder.writeFile("WORLD.SGF", bytes);
  host.failFileOperation("read", "WORLD.SGF", pc::errDiskNotReady, 1);
  expectRuns(host, [&] {
    try {
      showPicture("WORLD.SGF");
      ADD_FAILURE() << "the read fault was not raised";
    } catch (const pc::RuntimeError& error) {
      EXPECT_EQ(error.number, pc::errDiskNotReady);
    }
    // The fault was set for one read, so this call can succeed, but only if the failed one gave
    // file 1 back.
    showPicture("WORLD.SGF");
    EXPECT_EQ(screen(), decodeSgf(bytes).pixels);
  });
}

TEST(BlindsWipe, FivePassesBlankEveryRowOfTheLargestScreen) {
  HeadlessHost host;
  expectRuns(host, [] {
    pc::setScreenMode(12);
    pc::fillBox(0, 0, 639, 479, 9);
    // Four passes would leave rows 4, 9, 14 and so on; the fifth takes these too, down to row 479.
    // At a second each the passes last about five seconds.
    blindsWipe(5);
    EXPECT_EQ(pc::displayState().pages[0], std::vector<uint8_t>(640 * 480, 0));
  });
  EXPECT_GT(host.monotonicSeconds(), 4.9);
}

}  // namespace
