// Which folder the game plays in, and that looking for it creates nothing by accident.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/sdl/user_folder.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// The order matters to a reader of the failures: a refusal lists the missing files in this same
// order.
const char* const dataFiles[] = {"NATO.CTY",    "WTO.CTY",   "CITY.CTY",
                                 "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"};

// Each test starts in the empty folder "here", with "data" holding every game file and "userdata"
// standing as XDG_DATA_HOME. What appears in "here" or "userdata" thus tells whether choosing a
// folder made anything.
class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("skarnfeld-folder-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* dir : {"here", "data", "userdata"}) fs::create_directories(root / dir);
    for (const char* name : dataFiles) std::ofstream(root / "data" / name) << name;
    previous = fs::current_path();
    fs::current_path(root / "here");
    setenv("XDG_DATA_HOME", (root / "userdata").c_str(), 1);
    // HOME is kept as an optional, since a variable that was unset must be unset again and not set
    // to an empty string; one test below changes it.
    if (const char* home = std::getenv("HOME")) previousHome = home;
  }
  void TearDown() override {
    // The scratch folder is left before it is removed, so the process does not stay in a deleted
    // directory.
    fs::current_path(previous);
    fs::remove_all(root);
    unsetenv("XDG_DATA_HOME");
    if (previousHome)
      setenv("HOME", previousHome->c_str(), 1);
    else
      unsetenv("HOME");
  }
  fs::path root, previous;
  std::optional<std::string> previousHome;
};

TEST_F(GameFolderTest, AGivenFolderIsTakenAsItIsOrRefused) {
  EXPECT_EQ(chooseGameFolder(root / "data", {root / "data"}), root / "data");
  EXPECT_TRUE(fs::is_empty(root / "userdata")) << "no folder of the player's is made";

  std::ofstream(root / "file") << "x";
  for (const fs::path& bad : {root / "missing", root / "file"}) {
    try {
      chooseGameFolder(bad, {root / "data"});
      ADD_FAILURE() << bad << " accepted";
    } catch (const FolderError& error) {
      EXPECT_EQ(error.exitCode, 2);
      EXPECT_EQ(std::string(error.what()), "the game folder " + bad.string() + " does not exist");
    }
  }
  EXPECT_FALSE(fs::exists(root / "missing")) << "nothing is created";
  if (geteuid() != 0) {  // root enters every folder
    // Mode 0600 lacks the execute bit, which entering a folder needs. The folder stays empty, so
    // TearDown can still remove it.
    fs::create_directory(root / "closed");
    chmod((root / "closed").c_str(), 0600);
    EXPECT_THROW(chooseGameFolder(root / "closed", {}), FolderError);
  }
}

// Root enters every folder, so the folder is given by a user whom its modes bind.
TEST_F(GameFolderTest, AGivenFolderThatCannotBeEnteredIsRefused) {
  if (!canRunUnprivileged()) GTEST_SKIP() << "running as root and there is no user nobody";
  fs::create_directory(root / "closed");
  chmod((root / "closed").c_str(), 0600);
  // The body tells its result by the number it returns: 0 when the folder was accepted, 100 when
  // the refusal had other words, else the error's own code. Only a refusal with the right text can
  // give the 2 expected below.
  int exitCode = runUnprivileged([&] {
    try {
      chooseGameFolder(root / "closed", {root / "data"});
    } catch (const FolderError& error) {
      bool said = std::string(error.what()) ==
                  "the game folder " + (root / "closed").string() + " cannot be entered";
      return said ? error.exitCode : 100;
    }
    return 0;
  });
  EXPECT_EQ(exitCode, 2);
}

TEST_F(GameFolderTest, AGivenFolderWithoutTheGamesFilesIsRefusedNamingThem) {
  std::ofstream(root / "here" / "TOP10.DAT") << "x";  // the player's own file counts for nothing
  auto entries = [&] {
    return std::distance(fs::directory_iterator(root / "here"), fs::directory_iterator());
  };
  // Each case adds to the folder of the one before; a folder of a file's name is no file.
  const struct {
    std::vector<std::string> files;
    std::string folder;
    std::string missing;
  } cases[] = {
      {{}, "", "NATO.CTY, WTO.CTY, CITY.CTY, WELCOME.SGF, WORLD.SGF, CITYPIC.SGF"},
      {{"NATO.CTY", "WTO.CTY", "WELCOME.SGF", "CITYPIC.SGF"}, "", "CITY.CTY, WORLD.SGF"},
      {{"CITY.CTY"}, "WORLD.SGF", "WORLD.SGF"},
  };
  // TOP10.DAT is there throughout, so the folder holds 1, 5 and 7 entries in turn. In the last
  // case WORLD.SGF exists as a directory and is still named as missing. The complete data folder
  // in the list is not used to fill a given one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    for (const std::string& name : c.files) std::ofstream(root / "here" / name) << name;
    if (!c.folder.empty()) fs::create_directory(root / "here" / c.folder);
    // Counted after the case's own additions, so that a difference can come only from
    // chooseGameFolder.
    const auto before = entries();
    try {
      chooseGameFolder(root / "here", {root / "data"});
      ADD_FAILURE() << "accepted";
    } catch (const FolderError& error) {
      EXPECT_EQ(error.exitCode, 2);
      EXPECT_EQ(std::string(error.what()),
                "the game folder " + (root / "here").string() + " lacks " + c.missing);
    }
    EXPECT_EQ(entries(), before) << "nothing is created";
    EXPECT_TRUE(fs::is_empty(root / "userdata"));
  }
}

// The call comes before each write, so "here" holds from none to five of the six files when it is
// passed over, and the choice changes only after the sixth. The earlier calls have by then made
// the player's folder in "userdata", so the last check also shows that a complete current
// directory goes before it.
TEST_F(GameFolderTest, TheCurrentDirectoryCountsOnlyWhenItHoldsTheData) {
  for (const char* name : dataFiles) {
    EXPECT_NE(chooseGameFolder(std::nullopt, {root / "data"}), root / "here") << "without " << name;
    std::ofstream(root / "here" / name) << name;
  }
  EXPECT_EQ(chooseGameFolder(std::nullopt, {root / "data"}), root / "here");
}

// The list is tried in order: the absent entry and the folder that does not exist are passed over,
// and "data" supplies the files. They must be links, not copies, as read_symlink throws on a
// regular file.
TEST_F(GameFolderTest, ElseThePlayersFolderIsMadeFromTheFirstDataFound) {
  fs::path chosen = chooseGameFolder(std::nullopt, {std::nullopt, root / "empty", root / "data"});
  EXPECT_EQ(chosen, root / "userdata" / "skarnfeld");
  for (const char* name : dataFiles) {
    EXPECT_EQ(fs::read_symlink(chosen / name), root / "data" / name) << name;
  }
  EXPECT_TRUE(fs::is_empty(root / "here")) << "no empty WELCOME.SGF where the game was started";
}

// XDG_DATA_HOME counts only when absolute: a relative one would move with the folder
// the game is started in.
TEST_F(GameFolderTest, ARelativeDataHomeIsIgnoredForTheHomeFolder) {
  fs::create_directories(root / "home");
  setenv("HOME", (root / "home").c_str(), 1);
  // The current directory is "here", so the relative name would mean here/userdata, and the last
  // check would find it.
  setenv("XDG_DATA_HOME", "userdata", 1);
  EXPECT_EQ(chooseGameFolder(std::nullopt, {root / "data"}),
            root / "home" / ".local" / "share" / "skarnfeld");
  EXPECT_TRUE(fs::is_empty(root / "here")) << "nothing made under the relative folder";
}

// A link left from an earlier place of the data (the game moved, a package upgraded)
// is pointed at the data found now; the player's own files stay as they are.
TEST_F(GameFolderTest, StaleLinksInThePlayersFolderPointAtTheDataAgain) {
  // The folder starts with one link to nowhere, one that is already right and four files missing;
  // a single call must bring all six to the data found.
  fs::path folder = root / "userdata" / "skarnfeld";
  fs::create_directories(folder);
  fs::create_symlink(root / "gone" / "NATO.CTY", folder / "NATO.CTY");
  fs::create_symlink(root / "data" / "WTO.CTY", folder / "WTO.CTY");
  std::ofstream(folder / "TOP10.DAT") << "scores";
  ASSERT_EQ(chooseGameFolder(std::nullopt, {root / "data"}), folder);
  for (const char* name : dataFiles) {
    EXPECT_EQ(fs::read_symlink(folder / name), root / "data" / name) << name;
  }
  EXPECT_EQ(fs::file_size(folder / "TOP10.DAT"), 6u);
}

// The exit code is 1 here, while a bad folder that was given yields 2. The message names the
// current directory first and then the list in its order: the absent entry leaves no trace, and
// "here" appears twice because it is also in the list.
TEST_F(GameFolderTest, WithoutDataAnywhereItSaysWhereItLookedAndMakesNothing) {
  try {
    chooseGameFolder(std::nullopt, {root / "nothing", std::nullopt, root / "here"});
    ADD_FAILURE() << "a folder was chosen";
  } catch (const FolderError& error) {
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_EQ(std::string(error.what()),
              "no game data found (looked in " + (root / "here").string() + ", " +
                  (root / "nothing").string() + ", " + (root / "here").string() + ")");
  }
  EXPECT_TRUE(fs::is_empty(root / "here"));
  EXPECT_TRUE(fs::is_empty(root / "userdata"));
}

TEST(SourceData, ABinaryInTheBuildTreeFindsTheSourceTreesData) {
  if (!SKARNFELD_BUILD_TREE_DATA) {
    EXPECT_EQ(sourceDataFolder(), std::nullopt) << "a packaged build knows no source tree";
    return;
  }
  EXPECT_EQ(sourceDataFolder(), fs::path(SKARNFELD_SOURCE_DIR) / "data");
  EXPECT_TRUE(holdsGameData(*sourceDataFolder()));
  EXPECT_EQ(installedDataFolder(), std::nullopt) << "the test binary is not installed";
}

}  // namespace
