#include "host/sdl/user_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files the game reads; TOP10.DAT is the player's own and never a link.
const char* const sharedFiles[] = {"NATO.CTY",    "WTO.CTY",   "CITY.CTY",
                                   "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"};

fs::path userDataHome() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') throw FolderError("no home folder to keep the game in", 1);
  return fs::path(home) / ".local" / "share";
}

fs::path executable() {
  std::error_code error;
  fs::path self = fs::canonical("/proc/self/exe", error);
  return error ? fs::path() : self;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
  fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<std::string> missingGameFiles(const fs::path& folder) {
  std::vector<std::string> missing;
  std::error_code error;
  for (const char* name : sharedFiles) {
    if (!fs::is_regular_file(folder / name, error)) missing.push_back(name);
  }
  return missing;
}

bool holdsGameData(const fs::path& folder) {
  return missingGameFiles(folder).empty();
}

std::optional<fs::path> installedDataFolder() {
#if defined(SKARNFELD_INSTALL_BINDIR) && defined(SKARNFELD_INSTALL_DATADIR)
  // Found next to the executable, as bin/../share/skarnfeld, so that the package
  // prefix (/usr) and the build's configured prefix need not agree.
  fs::path self = executable();
  fs::path relative =
      fs::path(SKARNFELD_INSTALL_DATADIR).lexically_relative(SKARNFELD_INSTALL_BINDIR);
  if (self.empty() ||
      self.parent_path().filename() != fs::path(SKARNFELD_INSTALL_BINDIR).filename())
    return std::nullopt;
  return (self.parent_path() / relative).lexically_normal();
#else
  return std::nullopt;
#endif
}

std::optional<fs::path> sourceDataFolder() {
#if defined(SKARNFELD_BUILD_DIR) && defined(SKARNFELD_SOURCE_DATA)
  std::error_code error;
  fs::path build = fs::weakly_canonical(SKARNFELD_BUILD_DIR, error);
  fs::path self = executable();
  if (error || self.empty() || !isWithin(self, build)) return std::nullopt;
  return fs::path(SKARNFELD_SOURCE_DATA);
#else
  return std::nullopt;
#endif
}

fs::path prepareUserGameFolder(const fs::path& dataFolder) {
  fs::path folder = userDataHome() / "skarnfeld";
  fs::create_directories(folder);
  for (const char* name : sharedFiles) {
    fs::path link = folder / name, target = dataFolder / name;
    std::error_code error;
    if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target) continue;
    fs::remove(link, error);
    fs::create_symlink(target, link);
  }
  return folder;
}

fs::path chooseGameFolder(const std::optional<fs::path>& given,
                          const std::vector<std::optional<fs::path>>& dataFolders) {
  std::error_code error;
  if (given) {
    if (!fs::is_directory(*given, error))
      throw FolderError("the game folder " + given->string() + " does not exist", 2);
    if (access(given->c_str(), X_OK) != 0)
      throw FolderError("the game folder " + given->string() + " cannot be entered", 2);
    // Refused here, before the game would make an empty WELCOME.SGF in it.
    std::vector<std::string> missing = missingGameFiles(*given);
    if (!missing.empty()) {
      std::string names;
      for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
      throw FolderError("the game folder " + given->string() + " lacks " + names, 2);
    }
    return *given;
  }
  fs::path here = fs::current_path(error);
  if (!error && holdsGameData(here)) return here;
  std::string looked = error ? "" : here.string();
  for (const auto& data : dataFolders) {
    if (!data) continue;
    if (holdsGameData(*data)) return prepareUserGameFolder(*data);
    looked += (looked.empty() ? "" : ", ") + data->string();
  }
  throw FolderError("no game data found (looked in " + looked + ")", 1);
}
