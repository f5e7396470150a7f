
/*
 * Exercises the golden comparison helpers on a small screen drawn through pc calls on a fake host,
 * first unchanged and then with a difference put in on purpose. The failure tests copy the
 * committed sample under names of their own, compare the altered screen, and expect a nonfatal
 * failure holding a given message. Failed comparisons leave .actual files beside the goldens, so
 * tests list the names in one vector that TearDown removes. The update variable is cleared while a
 * failure test runs and put back afterwards.
 */
#include "tests/support/golden.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/common/png_image.h"
#include "host/common/screen_text.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

fs::path golden(const std::string& file) {
  return fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "golden" / "support" / file;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void drawSample() {
  pc::setScreenMode(8);
  pc::setColor(14, 1);
  pc::locate(2, 3);
  pc::printText("Golden sample", false);
  pc::fillBox(100, 100, 140, 120, 4);
}

// The committed sample screen; SKARNFELD_UPDATE_GOLDEN=1 rewrites it like any other.
class GoldenTest : public ::testing::Test {
 protected:
  FakeHost host;
};

TEST_F(GoldenTest, MatchingScreenAndTextPass) {
  drawSample();
  expectGoldenScreen("support/sample");
  expectGoldenText("support/printout", "line one\n  line two");
  EXPECT_FALSE(fs::exists(golden("sample.actual.png")));
}

// These check failures, so they never run in update mode.
class GoldenFailureTest : public GoldenTest {
 protected:
  void SetUp() override {
    // The value is copied into a string before unsetenv, which may invalidate the pointer getenv
    // returned.
    if (const char* value = std::getenv("SKARNFELD_UPDATE_GOLDEN")) saved = value;
    unsetenv("SKARNFELD_UPDATE_GOLDEN");
  }
  void TearDown() override {
    if (saved) setenv("SKARNFELD_UPDATE_GOLDEN", saved->c_str(), 1);
    // fs::remove returns false for a file that isn't there, so names that were listed but never
    // written do no harm.
    for (const std::string& file : made) fs::remove(golden(file));
  }
  // Each test fails against files of its own, so tests running side by side never meet.
  void copySample(const std::string& name) {
    for (const char* ext : {".png", ".txt"})
      fs::copy_file(golden(std::string("sample") + ext), golden(name + ext),
                    fs::copy_options::overwrite_existing);
    leaves(name);
  }
  void leaves(const std::string& name) {
    for (const char* ext : {".png", ".txt", ".actual.png", ".actual.txt"})
      made.push_back(name + ext);
  }
  std::vector<std::string> made;
  std::optional<std::string> saved;
};

TEST_F(GoldenFailureTest, ChangedPixelFailsAndLeavesTheActualScreen) {
  copySample("pixel");
  drawSample();
  // One pixel outside the sample's box and text, so the message must count exactly 1 and name this
  // point.
  pc::plot(0, 199, 15);
  EXPECT_NONFATAL_FAILURE(expectGoldenScreen("support/pixel"),
                          "1 pixel differs, the first at (0, 199)");
  const RgbImage actual = readPng(golden("pixel.actual.png").string());
  EXPECT_EQ(actual.pixels, visiblePageImage().pixels);
  EXPECT_EQ(fileText(golden("pixel.actual.txt")), visibleScreenText() + "\n");
}

TEST_F(GoldenFailureTest, ChangedTextNamesTheLine) {
  copySample("text");
  drawSample();
  // Same place and same length as the sample's text, so just one letter changes, on row 2.
  pc::locate(2, 3);
  pc::printText("Golden simple", false);
  // Only the .actual file is listed: leaves("printout") would make TearDown delete the committed
  // golden itself.
  made.push_back("printout.actual.txt");
  EXPECT_NONFATAL_FAILURE(expectGoldenScreen("support/text"), "text differs at line 2");
  EXPECT_NONFATAL_FAILURE(expectGoldenText("support/printout", "line one\n  line 2"),
                          "actual:     line 2");
  EXPECT_EQ(fileText(golden("printout.actual.txt")), "line one\n  line 2\n");
}

TEST_F(GoldenFailureTest, MissingGoldenFailsUnlessUpdating) {
  leaves("absent");
  leaves("fresh");
  drawSample();
  EXPECT_NONFATAL_FAILURE(expectGoldenScreen("support/absent"), "absent.png is missing");
  EXPECT_TRUE(fs::exists(golden("absent.actual.png")));
  EXPECT_TRUE(fs::exists(golden("absent.actual.txt")));

  // In update mode the missing golden is written instead of reported. With the variable cleared
  // again the same screen passes, and one more pixel then fails, which proves that "fresh" was
  // really stored and is really compared.
  setenv("SKARNFELD_UPDATE_GOLDEN", "1", 1);
  expectGoldenScreen("support/fresh");
  unsetenv("SKARNFELD_UPDATE_GOLDEN");
  expectGoldenScreen("support/fresh");
  pc::plot(1, 1, 2);
  EXPECT_NONFATAL_FAILURE(expectGoldenScreen("support/fresh"), "1 pixel differs");
}

TEST_F(GoldenFailureTest, ScreenWithoutAModeFails) {
  // Nothing is drawn here, so the fake host has no mode yet. The golden exists, which leaves the
  // mode as the only reason to fail.
  EXPECT_NONFATAL_FAILURE(expectGoldenScreen("support/sample"), "no screen mode is set");
}

}  // namespace
