#pragma once
// An installed game plays in a folder of the player's own, under $XDG_DATA_HOME, that
// links to the installed data files and keeps the player's own Top 10.
#include <filesystem>
#include <optional>

// The installed data folder when this executable is the installed one.
std::optional<std::filesystem::path> installedDataFolder();
// Creates or refreshes the player's game folder from the data folder and returns it.
std::filesystem::path prepareUserGameFolder(const std::filesystem::path& dataFolder);
