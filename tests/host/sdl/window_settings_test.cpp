// The window's place remembered between runs: read back as written, a bad file ignored
// with one line, the command line's choice above the file's.

#include "host/sdl/window_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/net/seat_file.h"
#include "pc/host.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a path for a settings file under a scratch folder named by the process id. The
// folder and file are not made in advance, so a test starts with no settings and the saving code
// has to create the folders itself.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("skarnfeld-settings-" + std::to_string(getpid()));
    // A process id can come round again, so leftovers of an earlier run are cleared first. A
    // folder that does not exist is no error here.
    fs::remove_all(dir);
    file = dir / "skarnfeld" / "window.conf";
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the test loads it.
    std::ofstream(file) << text;
  }
  fs::path dir, file;
};

TEST_F(SettingsFileTest, WrittenAndReadBack) {
  // Starts non-empty to show that a load clears the problem itself, so callers may reuse one
  // string across loads.
  std::string problem = "stale";
  WindowPlacement none = loadPlacement(file, problem);
  EXPECT_EQ(problem, "") << "a missing file is no problem";
  EXPECT_FALSE(none.x || none.width || none.fullscreen);

  // A negative x is a valid place, as on a display left of the main one, and must survive the
  // round trip. The folder does not exist yet, so this call also has to make it.
  savePlacement(file, {-20, 30, 800, 600, true});
  WindowPlacement back = loadPlacement(file, problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 30);
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 600);
  EXPECT_TRUE(back.fullscreen);
  std::vector<fs::path> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path()))
    left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{file.filename()}) << "replaced, not left half-written";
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
  // Only this part of the message is fixed by the test, and the next check keeps whatever else it
  // says on one line.
  EXPECT_NE(problem.find("cannot read " + file.string()), std::string::npos) << problem;
  EXPECT_EQ(problem.find('\n'), std::string::npos);
}

// The second argument is the command line's choice of full screen: nullopt leaves the file's
// value, while true or false wins over it. The choice touches nothing else, so the width of 640
// still comes from the file, and it works without a file too.
TEST_F(SettingsFileTest, TheCommandLineOverridesTheFile) {
  write("# comment\nfullscreen 1\nsize 640 480\n");
  std::string problem;
  EXPECT_TRUE(startingPlacement(file, std::nullopt, problem).fullscreen);
  WindowPlacement windowed = startingPlacement(file, false, problem);
  EXPECT_FALSE(windowed.fullscreen);
  EXPECT_EQ(windowed.width, 640);
  EXPECT_TRUE(startingPlacement(dir / "none", true, problem).fullscreen);
}

TEST_F(SdlHostTest, TheWindowOpensWhereItWasLeftAndSavesItsPlace) {
  // The fixture's own host has to go before another is made with this test's placement and
  // settings file.
  closeHost();
  SdlHost::Config config;
  config.placement = {40, 50, 700, 525, false};
  config.settingsFile = dir / "window.conf";
  host = std::make_unique<SdlHost>(config);
  WindowPlacement now = host->window().placement();
  EXPECT_EQ(now.width, 700);
  EXPECT_EQ(now.height, 525);
  EXPECT_FALSE(now.fullscreen);
  // Left at full screen on purpose: closing must then save the flag together with the 700 by 525
  // of the window, not the size it has while it fills the display.
  host->window().toggleFullscreen();
  closeHost();
  std::string problem;
  WindowPlacement saved = loadPlacement(dir / "window.conf", problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(saved.fullscreen);
  EXPECT_EQ(saved.width, 700) << "the windowed size is kept for the way back";
  EXPECT_EQ(saved.height, 525);
}

TEST_F(SettingsFileTest, TheVolumeMuteHelpAndServerAreWrittenAndReadBack) {
  const WindowSettings cases[] = {
      {{10, 20, 640, 480, false}, 70, true, false, "wss://example.org/ws"},
      {{}, 0, false, true, ""},
      {{}, 100, false, true, "127.0.0.1:8765"},
  };
  for (const WindowSettings& written : cases) {
    // All cases write the same file, so an empty server must replace the address saved by the case
    // before. A plain save does not merge with what the file held.
    saveSettings(file, written);
    std::string problem;
    WindowSettings back = loadSettings(file, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(back.volume, written.volume);
    EXPECT_EQ(back.muted, written.muted);
    EXPECT_EQ(back.help, written.help);
    EXPECT_EQ(back.server, written.server);
    EXPECT_EQ(back.placement.width, written.placement.width);
    // Full screen chosen on the command line must leave the volume from the file alone.
    EXPECT_EQ(startingSettings(file, true, problem).volume, written.volume);
  }
  // A file written by hand: "name=value" as well as "name value".
  const std::pair<const char*, WindowSettings> read[] = {
      {"help=off\n", {{}, 100, false, false, ""}},
      {"help on\nvolume=40\nmute 1\n", {{}, 40, true, true, ""}},
      {"# no settings\n", {{}, 100, false, true, ""}},
      {"server=https://example.org\n", {{}, 100, false, true, "https://example.org"}},
      {"server\n", {{}, 100, false, true, ""}},
  };
  // A setting the file does not name takes its default: volume 100, not muted, help on, no server.
  // A bare "server" is accepted and means none.
  for (const auto& [text, expected] : read) {
    write(text);
    std::string problem;
    WindowSettings back = loadSettings(file, problem);
    EXPECT_EQ(problem, "") << text;
    EXPECT_EQ(back.volume, expected.volume) << text;
    EXPECT_EQ(back.muted, expected.muted) << text;
    EXPECT_EQ(back.help, expected.help) << text;
    EXPECT_EQ(back.server, expected.server) << text;
  }
  // Volume runs from 0 to 100, so 101 and -1 fall just outside. Surplus words are refused as well,
  // even after a good value.
  for (const char* bad : {"help maybe\n", "volume 101\n", "volume -1\n", "mute 2\n",
                          "help off now\n", "server a b\n"}) {
    write(bad);
    std::string problem;
    WindowSettings back = loadSettings(file, problem);
    EXPECT_NE(problem, "") << bad;
    // "help off now" begins with a valid setting, yet help stays on: a refused line leaves no
    // partial effect.
    EXPECT_TRUE(back.help && back.volume == 100 && !back.muted) << bad;
  }
}

// Two windows of one player closing at once: the one that chose no server waits while the
// other replaces the file, and then keeps the server the other saved.
TEST_F(SettingsFileTest, AWindowClosingBesideAnotherKeepsTheServerTheOtherSaves) {
  // The lock file lies beside the settings file, so their folder must exist before the lock is
  // taken.
  fs::create_directories(file.parent_path());
  // The lock's name is built on a copy of the path, so the fixture's own path is unchanged.
  std::optional<SeatLock> other = SeatLock::take(fs::path(file) += ".lock");
  ASSERT_TRUE(other);
  // The empty server means this window chose none, which is what makes it keep the one in the
  // file.
  std::thread closing([this] { saveClosingSettings(file, {{}, 50, false, true, ""}); });
  // Nothing is written while the other holds the file (a window that did not wait would
  // have written at once).
  const auto look = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // An EXPECT, since an ASSERT would return while the thread is still joinable, and destroying
  // such a thread ends the whole program.
  EXPECT_FALSE(fs::exists(file)) << "written while the other window held the file";
  // Saved while this thread holds the lock, so saveSettings must not wait for that lock itself.
  saveSettings(file, {{}, 100, false, true, "wss://example.org/ws"});
  // Released before the join: the closing thread is waiting for this lock, and joining first would
  // leave each waiting for the other.
  other.reset();
  closing.join();
  std::string problem;
  const WindowSettings back = loadSettings(file, problem);
  EXPECT_EQ(back.server, "wss://example.org/ws");
  EXPECT_EQ(back.volume, 50) << "the closing window's own settings";
}

TEST_F(SdlHostTest, TheSoundKeysSetTheVolumeNeverReachTheGameAndAreSaved) {
  closeHost();
  SdlHost::Config config;
  config.settingsFile = dir / "window.conf";
  config.volume = 50;
  config.helpSetting = false;
  host = std::make_unique<SdlHost>(config);
  pc::installHost(host.get());
  // Each press moves the volume by 10, from the 50 set above. M switches between muted and
  // sounding, and announces the volume when the sound returns. The list ends muted, which the
  // presses after it rely on.
  const std::pair<SDL_Keycode, const char*> presses[] = {
      {SDLK_MINUS, "Volume 40%\n"},  {SDLK_KP_MINUS, "Volume 30%\n"},
      {SDLK_EQUALS, "Volume 40%\n"}, {SDLK_KP_PLUS, "Volume 50%\n"},
      {SDLK_m, "Sound muted\n"},     {SDLK_m, "Volume 50%\n"},
      {SDLK_m, "Sound muted\n"},
  };
  for (const auto& [key, said] : presses) {
    testing::internal::CaptureStdout();
    sendKey(key, KMOD_LCTRL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), said);
  }
  // Twelve steps up from 50 stop at 100 and three down give 70; a limit applied only when saving
  // would let the count reach 170 and end at 100. The sound is muted when these begin, and the
  // single M after them must mute it again, so changing the volume has to lift the mute.
  for (int k = 0; k < 12; ++k) sendKey(SDLK_PLUS, KMOD_RCTRL);
  for (int k = 0; k < 3; ++k) sendKey(SDLK_MINUS, KMOD_RCTRL);  // 100 at most, then down
  sendKey(SDLK_m, KMOD_LCTRL);
  EXPECT_TRUE(pc::keyboardState().buffer.empty());
  // Closing the host is what writes the file, so the settings can be read only after this.
  closeHost();
  std::string problem;
  WindowSettings saved = loadSettings(dir / "window.conf", problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(saved.volume, 70);
  EXPECT_TRUE(saved.muted);
  EXPECT_FALSE(saved.help) << "the file's help is kept";
}

// The display with the largest overlap is chosen, then the window is moved just far enough, and
// shrunk only if it is too large. At x 1800 and 800 wide it has 120 pixels on the left display and
// 680 on the right, so it moves to 1920. With no overlap the first display is taken, even where
// the other is nearer: x becomes 1920 - 800 = 1120 and y becomes 1080 - 600 = 480.
TEST(FitOnDesktop, PutsTheWindowWhollyOnTheDisplayItOverlapsMost) {
  // Two displays side by side, the left one with a panel of 40 pixels at its top.
  const std::vector<DesktopRect> desktop = {{0, 40, 1920, 1040}, {1920, 0, 1280, 1024}};
  const struct {
    const char* what;
    DesktopRect window, expected;
  } cases[] = {
      {"inside the left display", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"inside the right display", {2000, 50, 800, 600}, {2000, 50, 800, 600}},
      {"under the panel", {100, 0, 800, 600}, {100, 40, 800, 600}},
      {"over the right edge", {3000, 300, 800, 600}, {2400, 300, 800, 600}},
      {"mostly on the right", {1800, 100, 800, 600}, {1920, 100, 800, 600}},
      {"mostly on the left", {1500, 100, 800, 600}, {1120, 100, 800, 600}},
      {"on a monitor gone", {5000, 3000, 800, 600}, {1120, 480, 800, 600}},
      {"left of every display", {-900, 200, 800, 600}, {0, 200, 800, 600}},
      {"saved at full screen", {0, 0, 1920, 1080}, {0, 40, 1920, 1040}},
      {"larger than the right display", {1920, 0, 1600, 1200}, {1920, 0, 1280, 1024}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopRect fitted = fitOnDesktop(c.window, desktop);
    EXPECT_EQ(fitted, c.expected) << fitted.x << "," << fitted.y << " " << fitted.width << "x"
                                  << fitted.height;
  }
  DesktopRect any{-5000, -5000, 9000, 9000};
  EXPECT_EQ(fitOnDesktop(any, {}), any) << "nothing known of the desktop: left as it is";
}

// Rectangles are the window's inside, so the borders come off the display's area first. On the
// left display that leaves 1024 - 8 = 1016 by 768 - 34 = 734, starting at 4,30. An inside at x 222
// and 800 wide ends at 1022, its edge at 1026, so it moves 2 pixels left to 220.
TEST(FitOnDesktop, KeepsTheWholeFrameTitleBarAndAllOnTheDisplay) {
  // A title bar 30 pixels tall and edges of 4 around the window's inside.
  const FrameBorders frame{30, 4, 4, 4};
  const std::vector<DesktopRect> desktop = {{0, 0, 1024, 768}, {1024, 40, 1920, 1040}};
  const struct {
    const char* what;
    DesktopRect window, expected;  // the insides
  } cases[] = {
      {"frame inside", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"frame just inside", {4, 30, 1016, 734}, {4, 30, 1016, 734}},
      {"saved nearly the desktop's size", {2, 1, 1020, 765}, {4, 30, 1016, 734}},
      {"title bar above the screen", {100, 10, 800, 600}, {100, 30, 800, 600}},
      {"title bar under the panel", {1500, 45, 800, 600}, {1500, 70, 800, 600}},
      {"edge over the right", {222, 100, 800, 600}, {220, 100, 800, 600}},
      {"saved at full screen", {1024, 40, 1920, 1040}, {1028, 70, 1912, 1006}},
      {"frame mostly on the right", {900, 100, 400, 300}, {1028, 100, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopRect fitted = fitOnDesktop(c.window, desktop, frame);
    EXPECT_EQ(fitted, c.expected) << fitted.x << "," << fitted.y << " " << fitted.width << "x"
                                  << fitted.height;
  }
}

TEST_F(SdlHostTest, AWindowSavedOffTheDesktopOpensOnIt) {
  // The bounds are asked of SDL rather than written down, so the saved places are off the desktop
  // whatever its size.
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const WindowPlacement saved[] = {
      {usable.x + usable.w + 500, usable.y + usable.h + 400, 700, 525, false},  // a monitor gone
      {usable.x - 5000, usable.y - 3000, 700, 525, false},
      {usable.x, usable.y, usable.w + 800, usable.h + 600, false},  // saved at full screen
  };
  for (const WindowPlacement& placement : saved) {
    SCOPED_TRACE(std::to_string(*placement.x) + "," + std::to_string(*placement.y));
    closeHost();
    SdlHost::Config config;
    config.placement = placement;
    host = std::make_unique<SdlHost>(config);
    WindowPlacement now = host->window().placement();
    // Stops the test here if a value is missing, since the checks below dereference all four.
    ASSERT_TRUE(now.x && now.y && now.width && now.height);
    EXPECT_GE(*now.x, usable.x);
    EXPECT_GE(*now.y, usable.y);
    EXPECT_LE(*now.x + *now.width, usable.x + usable.w);
    EXPECT_LE(*now.y + *now.height, usable.y + usable.h);
  }
}

}  // namespace
