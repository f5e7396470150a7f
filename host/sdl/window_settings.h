#pragma once
// The window's size, position and fullscreen state, remembered between runs in a small
// text file under $XDG_CONFIG_HOME/skarnfeld/.
#include <filesystem>
#include <optional>
#include <string>

struct WindowPlacement {
  std::optional<int> x, y;           // unset: centred
  std::optional<int> width, height;  // unset: a share of the desktop
  bool fullscreen = false;
};

// $XDG_CONFIG_HOME/skarnfeld/window.conf (~/.config when unset); empty without a home.
std::filesystem::path settingsFile();

// The placement in the file; a missing file gives the defaults. An unreadable or
// corrupt file gives the defaults too and `problem` the line that says why.
WindowPlacement loadPlacement(const std::filesystem::path& file, std::string& problem);
// The placement to start with: the file's, with fullscreen as the command line says when
// it says so.
WindowPlacement startingPlacement(const std::filesystem::path& file, std::optional<bool> fullscreen,
                                  std::string& problem);
// Replaces the file atomically, making its folder; throws std::runtime_error on failure.
void savePlacement(const std::filesystem::path& file, const WindowPlacement& placement);
