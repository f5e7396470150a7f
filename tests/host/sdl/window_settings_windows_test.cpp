// Where Windows keeps the window's settings, and that the file has the same bytes as on
// POSIX.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/window_settings.h"
#include "tests/support/scoped_variable_windows.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps Windows from turning CR LF into a line feed, which would hide the very
// difference the test looks for.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsSettingsFile, FollowsLocalAppData) {
  ScopedVariable local(L"LOCALAPPDATA", L"C:\\somewhere");
  EXPECT_EQ(settingsFile(), fs::path(L"C:\\somewhere\\skarnfeld\\window.conf"));
  ScopedVariable relative(L"LOCALAPPDATA", L"relative");  // not absolute: ignored
  // The folder used instead depends on the machine, so only its form is checked: an absolute path
  // with the usual last two parts.
  fs::path file = settingsFile();
  EXPECT_TRUE(file.is_absolute()) << file;
  EXPECT_EQ(file.parent_path().filename(), "skarnfeld");
  EXPECT_EQ(file.filename(), "window.conf");
}

// Written with line feeds alone, as on POSIX; one edited in Notepad, with CR LF, reads
// the same.
TEST(WindowsSettingsFile, HasTheSameBytesAsOnPosix) {
  fs::path dir = fs::temp_directory_path() /
                 ("skarnfeld-winsettings-" + std::to_string(GetCurrentProcessId()));
  fs::remove_all(dir);
  WindowSettings settings;
  settings.placement = {10, 20, 640, 480, true};
  settings.volume = 70;
  settings.muted = true;
  settings.help = false;
  saveSettings(dir / "window.conf", settings);
  // The order of the lines is part of what is compared. Full screen and mute are written as
  // digits, help as a word.
  const std::string expected =
      "# The window of Vorhaxa: Skarnfeld, written when the game ends.\n"
      "fullscreen 1\nposition 10 20\nsize 640 480\nvolume 70\nmute 1\nhelp off\n";
  EXPECT_EQ(contentsOf(dir / "window.conf"), expected);

  std::string edited;
  // Each line feed gains a carriage return, so "volume 70" is followed by CR LF. The reader must
  // drop the CR, or it would count as part of the value.
  for (char c : expected) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Without binary mode Windows would expand the line feed again and write CR CR LF. The temporary
  // stream is closed at the end of the statement, before the file is loaded.
  std::ofstream(dir / "edited.conf", std::ios::binary) << edited;
  std::string problem;
  WindowSettings read = loadSettings(dir / "edited.conf", problem);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(read.placement.x, 10);
  EXPECT_EQ(read.placement.height, 480);
  EXPECT_TRUE(read.placement.fullscreen);
  EXPECT_EQ(read.volume, 70);
  EXPECT_TRUE(read.muted);
  EXPECT_FALSE(read.help);
  fs::remove_all(dir);
}

}  // namespace
