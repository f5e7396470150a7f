// The window's place remembered between runs: read back as written, a bad file ignored
// with one line, the command line's choice above the file's.

#include "host/sdl/window_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/host.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skarnfeld-settings-" + std::to_string(getpid()));
    fs::remove_all(dir);
    file = dir / "skarnfeld" / "window.conf";
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  fs::path dir, file;
};

TEST_F(SettingsFileTest, WrittenAndReadBack) {
  std::string problem = "stale";
  WindowPlacement none = loadPlacement(file, problem);
  EXPECT_EQ(problem, "") << "a missing file is no problem";
  EXPECT_FALSE(none.x || none.width || none.fullscreen);

  savePlacement(file, {-20, 30, 800, 600, true});
  WindowPlacement back = loadPlacement(file, problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 30);
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(fs::exists(file.string() + ".new")) << "replaced, not left half-written";
}

TEST_F(SettingsFileTest, ABadFileIsIgnoredWithOneLine) {
  const std::pair<const char*, int> cases[] = {
      {"size 800\n", 1},         {"fullscreen 0\nsize 0 600\n", 2},
      {"size 800 600 7\n", 1},   {"position x 2\n", 1},
      {"colour 3\n", 1},         {"fullscreen 2\n", 1},
      {"\x01\x02\xff\xfe\n", 1}, {"size 99999999999 600\n", 1},
  };
  for (const auto& [text, line] : cases) {
    write(text);
    std::string problem;
    WindowPlacement placement = loadPlacement(file, problem);
    EXPECT_EQ(problem, file.string() + " line " + std::to_string(line) +
                           " is not understood; the file is ignored")
        << text;
    EXPECT_FALSE(placement.width || placement.x || placement.fullscreen) << text;
  }
  fs::remove(file);
  fs::create_directories(file);  // a folder where the file belongs cannot be read
  std::string problem;
  loadPlacement(file, problem);
  EXPECT_NE(problem.find("cannot read " + file.string()), std::string::npos) << problem;
  EXPECT_EQ(problem.find('\n'), std::string::npos);
}

TEST_F(SettingsFileTest, TheCommandLineOverridesTheFile) {
  write("# comment\nfullscreen 1\nsize 640 480\n");
  std::string problem;
  EXPECT_TRUE(startingPlacement(file, std::nullopt, problem).fullscreen);
  WindowPlacement windowed = startingPlacement(file, false, problem);
  EXPECT_FALSE(windowed.fullscreen);
  EXPECT_EQ(windowed.width, 640);
  EXPECT_TRUE(startingPlacement(dir / "none", true, problem).fullscreen);
}

TEST(SettingsFile, FollowsXdgConfigHome) {
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/somewhere", 1);
  EXPECT_EQ(settingsFile(), fs::path("/somewhere/skarnfeld/window.conf"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(settingsFile(), fs::path("/home/player/.config/skarnfeld/window.conf"));
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
}

TEST_F(SdlHostTest, TheWindowOpensWhereItWasLeftAndSavesItsPlace) {
  closeHost();
  SdlHost::Config config;
  config.placement = {40, 50, 700, 525, false};
  config.settingsFile = dir / "window.conf";
  host = std::make_unique<SdlHost>(config);
  WindowPlacement now = host->window().placement();
  EXPECT_EQ(now.width, 700);
  EXPECT_EQ(now.height, 525);
  EXPECT_FALSE(now.fullscreen);
  host->window().toggleFullscreen();
  closeHost();
  std::string problem;
  WindowPlacement saved = loadPlacement(dir / "window.conf", problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(saved.fullscreen);
  EXPECT_EQ(saved.width, 700) << "the windowed size is kept for the way back";
  EXPECT_EQ(saved.height, 525);
}

}  // namespace
