// Where a POSIX desktop keeps the window's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/sdl/window_settings.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, FollowsXdgConfigHome) {
  // The value is copied into a string because a later setenv may invalidate the pointer getenv
  // returned. The copy puts HOME back at the end, so tests that run later in this process see the
  // player's own folder.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/somewhere", 1);
  EXPECT_EQ(settingsFile(), fs::path("/somewhere/skarnfeld/window.conf"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(settingsFile(), fs::path("/home/player/.config/skarnfeld/window.conf"));
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
