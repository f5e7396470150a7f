#pragma once
// The player's application data folders on Windows: the roaming one (%APPDATA%), which
// follows the player to other machines, and the local one (%LOCALAPPDATA%).
#include <filesystem>

enum class AppData { roaming, local };

// The folder its environment variable names when that is absolute (a relative one would
// move with the folder the game is started in), else the one Windows knows; empty when
// there is neither.
std::filesystem::path appDataFolder(AppData which);
