/*
 * Decides which folder the game plays in by testing candidates for a fixed list of files.
 * chooseGameFolder tries the current directory, then the data folders in the caller's order,
 * unless a folder is given: that one is used or refused, with no fallback. missingGameFiles is the
 * test behind all these choices.
 */
#include "host/sdl/user_folder.h"

#include <string>
#include <system_error>
#include <vector>

#include "host/sdl/utf8_path.h"

namespace fs = std::filesystem;

const std::vector<std::string>& gameDataFiles() {
  static const std::vector<std::string> names = {"NATO.CTY",    "WTO.CTY",   "CITY.CTY",
                                                 "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"};
  return names;
}

std::vector<std::string> missingGameFiles(const fs::path& folder) {
  std::vector<std::string> missing;
  std::error_code error;
  for (const std::string& name : gameDataFiles()) {
    // With the error code a file that cannot be examined counts as missing instead of throwing; a
    // link to a regular file counts as present.
    if (!fs::is_regular_file(folder / name, error)) missing.push_back(name);
  }
  return missing;
}

bool holdsGameData(const fs::path& folder) {
  return missingGameFiles(folder).empty();
}

std::optional<fs::path> sourceDataFolder() {
#if defined(SKARNFELD_BUILD_DIR) && defined(SKARNFELD_SOURCE_DATA)
  auto isWithin = [](const fs::path& path, const fs::path& folder) {
    fs::path relative = path.lexically_relative(folder);
    // For the folder /b/build, /b/build/bin/x gives bin/x and is within, while /b/other/x gives
    // ../other/x and is not. The result is empty when no relative path exists.
    return !relative.empty() && *relative.begin() != "..";
  };
  std::error_code error;
  fs::path build = fs::weakly_canonical(SKARNFELD_BUILD_DIR, error);
  fs::path self = executablePath();
  if (error || self.empty() || !isWithin(self, build)) return std::nullopt;
  return fs::path(SKARNFELD_SOURCE_DATA);
#else
  return std::nullopt;
#endif
}

fs::path chooseGameFolder(const std::optional<fs::path>& given,
                          const std::vector<std::optional<fs::path>>& dataFolders) {
  std::error_code error;
  if (given) {
    const std::string named = "the game folder " + utf8Of(*given);
    if (!fs::is_directory(*given, error)) throw FolderError(named + " does not exist", 2);
    if (!canEnterFolder(*given)) throw FolderError(named + " cannot be entered", 2);
    // Refused here, before the game would make an empty WELCOME.SGF in it.
    std::vector<std::string> missing = missingGameFiles(*given);
    if (!missing.empty()) {
      std::string names;
      for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
      throw FolderError(named + " lacks " + names, 2);
    }
    return *given;
  }
  // Without a current directory the search goes on, and the message names just the data folders.
  fs::path here = fs::current_path(error);
  if (!error && holdsGameData(here)) return here;
  std::string looked = error ? "" : utf8Of(here);
  for (const auto& data : dataFolders) {
    if (!data) continue;
    if (holdsGameData(*data)) return prepareUserGameFolder(*data);
    looked += (looked.empty() ? "" : ", ") + utf8Of(*data);
  }
  throw FolderError("no game data found (looked in " + looked + ")", 1);
}
