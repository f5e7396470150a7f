#pragma once
// The window's size, position and fullscreen state, its volume and its help, remembered
// between runs in a small text file (settingsFile).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WindowPlacement {
  std::optional<int> x, y;           // unset: centred
  std::optional<int> width, height;  // unset: a share of the desktop
  bool fullscreen = false;
};

// Everything window.conf holds.
struct WindowSettings {
  WindowPlacement placement;
  int volume = 100;    // per cent of the full loudness, in steps of volumeStep
  bool muted = false;  // silent samples; the tones still pace the game
  bool help = true;    // "help off": no help line and no click for a key
  std::string server;  // the server the panel plays a friend on; empty: none chosen yet
};
constexpr int volumeStep = 10;

// A rectangle of the desktop, in pixels.
struct DesktopRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const DesktopRect&) const = default;
};

// The frame the desktop draws around a window's inside, in pixels on each side.
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const FrameBorders&) const = default;
};

// A remembered window (its inside, as SDL places it) put back on the desktop: its frame
// on the display area the frame overlaps most (the first when it overlaps none), no
// larger than that area and wholly inside it, so that its title bar can be grabbed. A
// place saved at full screen or on a monitor since removed then still shows the window.
// Without areas the window is left as it is.
DesktopRect fitOnDesktop(const DesktopRect& window, const std::vector<DesktopRect>& usable,
                         const FrameBorders& borders = {});

// Where the settings are kept: $XDG_CONFIG_HOME/skarnfeld/window.conf (~/.config when
// unset) on POSIX, %LOCALAPPDATA%\skarnfeld\window.conf on Windows, where a window's place
// belongs to the machine and does not roam with the player; empty without such a folder.
std::filesystem::path settingsFile();

// The settings in the file; a missing file gives the defaults. An unreadable or corrupt
// file gives the defaults too and `problem` the line that says why. A line is a name and
// its value, with a blank or "=" between them.
WindowSettings loadSettings(const std::filesystem::path& file, std::string& problem);
// The placement of the file's settings.
WindowPlacement loadPlacement(const std::filesystem::path& file, std::string& problem);
// The placement to start with: the file's, with fullscreen as the command line says when
// it says so.
WindowPlacement startingPlacement(const std::filesystem::path& file, std::optional<bool> fullscreen,
                                  std::string& problem);
// The same for all the settings; without a file (no home) the defaults.
WindowSettings startingSettings(const std::filesystem::path& file, std::optional<bool> fullscreen,
                                std::string& problem);
// Replaces the file atomically, making its folder; throws std::runtime_error on failure.
void saveSettings(const std::filesystem::path& file, const WindowSettings& settings);
// Saves a closing window's settings; one that chose no server keeps the server the file
// has. Other windows of the player wait while one reads and replaces the file (up to 2 s),
// so that two closing at once both keep it.
void saveClosingSettings(const std::filesystem::path& file, WindowSettings settings);
// The placement saved with the other settings at their defaults.
void savePlacement(const std::filesystem::path& file, const WindowPlacement& placement);
