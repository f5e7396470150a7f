// Which folder the Windows game plays in: the same rules as on POSIX, with the player's
// folder in %APPDATA%\skarnfeld holding copies of the data, and nothing made by accident.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/sdl/command_line.h"
#include "host/sdl/user_folder.h"
#include "tests/support/scoped_variable_windows.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class WindowsGameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("skarnfeld-winfolder-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(root);
    for (const char* dir : {"here", "data", "appdata"}) fs::create_directories(root / dir);
    for (const std::string& name : gameDataFiles())
      std::ofstream(root / "data" / name, std::ios::binary) << name << "\r\n\x1a";
    previous = fs::current_path();
    fs::current_path(root / "here");
    appData.emplace(L"APPDATA", (root / "appdata").c_str());
  }
  void TearDown() override {
    appData.reset();
    fs::current_path(previous);
    fs::remove_all(root);
  }
  std::string refusal(const std::optional<fs::path>& given,
                      const std::vector<std::optional<fs::path>>& data) {
    try {
      chooseGameFolder(given, data);
    } catch (const FolderError& error) {
      return std::to_string(error.exitCode) + " " + error.what();
    }
    return "accepted";
  }
  fs::path root, previous;
  std::optional<ScopedVariable> appData;
};

TEST_F(WindowsGameFolder, AGivenFolderIsTakenAsItIsOrRefused) {
  EXPECT_EQ(chooseGameFolder(root / "data", {root / "data"}), root / "data");
  std::ofstream(root / "file") << "x";
  for (const fs::path& bad : {root / "missing", root / "file"})
    EXPECT_EQ(refusal(bad, {root / "data"}), "2 the game folder " + utf8(bad) + " does not exist");
  EXPECT_EQ(refusal(root / "here", {root / "data"}),
            "2 the game folder " + utf8(root / "here") +
                " lacks NATO.CTY, WTO.CTY, CITY.CTY, WELCOME.SGF, WORLD.SGF, CITYPIC.SGF");
  EXPECT_FALSE(fs::exists(root / "missing")) << "nothing is created";
  EXPECT_TRUE(fs::is_empty(root / "here"));
  EXPECT_TRUE(fs::is_empty(root / "appdata")) << "no folder of the player's is made";
}

// A folder named in letters outside the ANSI code page comes from the UTF-8 command line
// whole, and is named whole in what the game says.
TEST_F(WindowsGameFolder, AFolderOfAnyNameComesThroughTheCommandLine) {
  const std::string name = "Spiel \xc3\xa4 \xce\xa9 \xe6\x88\xb0";  // ä, Omega, a CJK sign
  fs::path folder = root / fs::path(std::u8string(name.begin(), name.end()));
  fs::copy(root / "data", folder);
  LaunchOptions options = parseCommandLine({"--folder", utf8(folder)});
  ASSERT_TRUE(options.folder);
  EXPECT_EQ(chooseGameFolder(options.folder, {}), folder);
  options = parseCommandLine({"--folder=" + utf8(folder) + "-gone"});
  EXPECT_EQ(refusal(options.folder, {}),
            "2 the game folder " + utf8(root) + "\\" + name + "-gone does not exist");
}

TEST_F(WindowsGameFolder, TheCurrentDirectoryCountsOnlyWhenItHoldsTheData) {
  EXPECT_NE(chooseGameFolder(std::nullopt, {root / "data"}), root / "here");
  fs::remove_all(root / "appdata" / "skarnfeld");
  for (const std::string& name : gameDataFiles())
    fs::copy_file(root / "data" / name, root / "here" / name);
  EXPECT_EQ(chooseGameFolder(std::nullopt, {root / "data"}), root / "here");
  EXPECT_TRUE(fs::is_empty(root / "appdata"));
}

// Copies, since a link needs a right that players seldom have; a copy that differs from
// the data (an older edition's) is made anew, and the player's own files stay.
TEST_F(WindowsGameFolder, ElseThePlayersFolderInAppDataHoldsCopiesOfTheData) {
  fs::path folder = root / "appdata" / "skarnfeld";
  fs::create_directories(folder);
  std::ofstream(folder / "NATO.CTY", std::ios::binary) << "older";
  std::ofstream(folder / "TOP10.DAT", std::ios::binary) << "scores";
  EXPECT_EQ(chooseGameFolder(std::nullopt, {std::nullopt, root / "empty", root / "data"}), folder);
  for (const std::string& name : gameDataFiles()) {
    EXPECT_EQ(contentsOf(folder / name), name + "\r\n\x1a") << name;
    EXPECT_FALSE(fs::is_symlink(folder / name)) << name;
  }
  EXPECT_EQ(contentsOf(folder / "TOP10.DAT"), "scores");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 7)
      << "the six copies and the Top 10, nothing left over";
  EXPECT_TRUE(fs::is_empty(root / "here")) << "no empty WELCOME.SGF where the game was started";
}

// A copy of the data's size is compared byte by byte: one with other contents (damaged, or
// another edition's of the same length) is made anew at start.
TEST_F(WindowsGameFolder, ACopyOfTheSameSizeButOtherContentsIsMadeAnew) {
  fs::path folder = root / "appdata" / "skarnfeld";
  fs::create_directories(folder);
  for (const std::string& name : gameDataFiles()) {
    std::string other = contentsOf(root / "data" / name);
    other[0] = static_cast<char>(other[0] ^ 0x20);
    std::ofstream(folder / name, std::ios::binary) << other;
  }
  EXPECT_EQ(chooseGameFolder(std::nullopt, {root / "data"}), folder);
  for (const std::string& name : gameDataFiles())
    EXPECT_EQ(contentsOf(folder / name), name + "\r\n\x1a") << name;
}

// A relative %APPDATA% would move with the folder the game is started in; Windows's own
// folder is taken instead.
TEST_F(WindowsGameFolder, ARelativeAppDataIsIgnored) {
  ScopedVariable relative(L"APPDATA", L"appdata");
  fs::path chosen = chooseGameFolder(std::nullopt, {root / "data"});
  EXPECT_TRUE(chosen.is_absolute()) << chosen;
  EXPECT_EQ(chosen.filename(), "skarnfeld");
  EXPECT_TRUE(fs::is_empty(root / "here")) << "nothing made under the relative folder";
  for (const std::string& name : gameDataFiles()) fs::remove(chosen / name);
  std::error_code kept;
  fs::remove(chosen, kept);  // only when the machine's own folder held nothing else
}

TEST_F(WindowsGameFolder, WithoutDataAnywhereItSaysWhereItLookedAndMakesNothing) {
  EXPECT_EQ(refusal(std::nullopt, {root / "nothing", std::nullopt, root / "here"}),
            "1 no game data found (looked in " + utf8(root / "here") + ", " +
                utf8(root / "nothing") + ", " + utf8(root / "here") + ")");
  EXPECT_TRUE(fs::is_empty(root / "here"));
  EXPECT_TRUE(fs::is_empty(root / "appdata"));
}

}  // namespace
