#pragma once
// Which folder the game plays in. A game folder given on the command line is taken as
// it is; otherwise the current directory when it holds the game's data, else the
// player's own folder, which takes the game's data from the data folder found (the
// installed one or, for a binary in its build tree, the source tree's data/) and keeps
// the player's Top 10. On POSIX that folder lies under $XDG_DATA_HOME and links to the
// data (user_folder_posix.cpp); on Windows it is %APPDATA%\skarnfeld and holds copies
// (user_folder_windows.cpp).
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A game folder that cannot be used; what() is the line to show.
class FolderError : public std::runtime_error {
 public:
  FolderError(const std::string& message, int exitCode)
      : std::runtime_error(message), exitCode(exitCode) {}
  int exitCode;
};

// The picture and city files the game reads, in a fixed order.
const std::vector<std::string>& gameDataFiles();
// Those of them that the folder lacks.
std::vector<std::string> missingGameFiles(const std::filesystem::path& folder);
// Whether the folder holds every picture and city file the game reads.
bool holdsGameData(const std::filesystem::path& folder);

// The running program's file; empty when the system does not say.
std::filesystem::path executablePath();
// Whether this program may enter the folder.
bool canEnterFolder(const std::filesystem::path& folder);

// The installed data folder when this executable is the installed one.
std::optional<std::filesystem::path> installedDataFolder();
// The source tree's data/ when this executable lies in the build tree it was built in.
std::optional<std::filesystem::path> sourceDataFolder();

// Creates or refreshes the player's game folder from the data folder and returns it.
std::filesystem::path prepareUserGameFolder(const std::filesystem::path& dataFolder);

// The folder to play in, chosen as above; `dataFolders` are the places tried for the
// player's own folder, in order. Throws FolderError (exit 2 for an unusable `given`
// folder or one without the game's files, 1 when no game data is found) and then has
// created nothing.
std::filesystem::path chooseGameFolder(
    const std::optional<std::filesystem::path>& given,
    const std::vector<std::optional<std::filesystem::path>>& dataFolders);
