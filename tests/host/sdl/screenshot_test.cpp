/*
 * Presses F12 in a host without a display and reads back the PNG files it leaves in the test's
 * working directory. The tests draw through the pc calls, and sendKey has the host service the key
 * before it returns, so the file can be read at once. The fixture makes a fresh directory for each
 * test, so the numbering starts at 0001 every time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/common/png_image.h"
#include "pc/draw.h"
#include "pc/screen.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using SdlScreenshot = SdlHostTest;

TEST_F(SdlScreenshot, F12SavesThePageAt4To3UnderANewName) {
  struct Case {
    // Mode 9's 64 x 35 block is a tenth of 640 x 350; stretched to 1280 x 960 it becomes 128 x 96,
    // as do the other two.
    int mode, blockWidth, blockHeight;  // a tenth of the screen in each direction
  } cases[] = {{9, 64, 35}, {7, 32, 20}, {8, 64, 20}};
  int number = 0;
  for (const Case& c : cases) {
    pc::setScreenMode(c.mode);
    pc::fillBox(0, 0, c.blockWidth - 1, c.blockHeight - 1, 12);
    sendKey(SDLK_F12);
    char name[32];
    std::snprintf(name, sizeof name, "skarnfeld-%04d.png", ++number);
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    RgbImage shot = readPng((dir / name).string());
    EXPECT_EQ(shot.width, 1280) << "mode " << c.mode;
    EXPECT_EQ(shot.height, 960) << "mode " << c.mode;
    // The block covers the top left tenth, 128 x 96, and nothing more.
    EXPECT_EQ(shot.pixels[0], 0xFF5555u);
    EXPECT_EQ(shot.pixels[95 * 1280 + 127], 0xFF5555u);
    EXPECT_EQ(shot.pixels[96 * 1280 + 127], 0x000000u);
    EXPECT_EQ(shot.pixels[95 * 1280 + 128], 0x000000u);
  }
  // An earlier screenshot is never replaced.
  std::string first = contentsOf(dir / "skarnfeld-0001.png");
  // With 0001 and 0003 left, the next shot fills the gap at 0002 and the one after skips to 0004.
  fs::remove(dir / "skarnfeld-0002.png");
  sendKey(SDLK_F12);
  EXPECT_TRUE(fs::exists(dir / "skarnfeld-0002.png"));
  EXPECT_EQ(contentsOf(dir / "skarnfeld-0001.png"), first);
  sendKey(SDLK_F12);
  EXPECT_TRUE(fs::exists(dir / "skarnfeld-0004.png"));
}

TEST_F(SdlScreenshot, F12SaysTheWholePathOfTheShot) {
  pc::setScreenMode(9);
  testing::internal::CaptureStdout();
  sendKey(SDLK_F12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Screenshot " + (fs::current_path() / "skarnfeld-0001.png").string() + "\n");
}

TEST_F(SdlScreenshot, ShowsTheVisiblePageInItsDisplayedColours) {
  pc::setScreenMode(7);
  pc::setPages(1, 0);
  pc::fillBox(0, 0, 319, 199, 14);  // drawn on the hidden page
  pc::setColor(15, 1);              // index 0 shows blue
  sendKey(SDLK_F12);
  pc::setPages(1, 1);
  sendKey(SDLK_F12);
  // The middle pixel, row 480 and column 640: blue from the empty page 0 first, then page 1's
  // yellow once setPages shows it.
  EXPECT_EQ(readPng((dir / "skarnfeld-0001.png").string()).pixels[480 * 1280 + 640], 0x0000AAu);
  EXPECT_EQ(readPng((dir / "skarnfeld-0002.png").string()).pixels[480 * 1280 + 640], 0xFFFF55u);
}

}  // namespace
