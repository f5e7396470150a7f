// The folders of a POSIX system: the player's under $XDG_DATA_HOME, with links to the
// installed data, which lies at bin/../share/skarnfeld.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "host/sdl/user_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path userDataHome() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') throw FolderError("no home folder to keep the game in", 1);
  return fs::path(home) / ".local" / "share";
}

}  // namespace

fs::path executablePath() {
  std::error_code error;
  fs::path self = fs::canonical("/proc/self/exe", error);
  return error ? fs::path() : self;
}

bool canEnterFolder(const fs::path& folder) {
  return access(folder.c_str(), X_OK) == 0;
}

std::optional<fs::path> installedDataFolder() {
#if defined(SKARNFELD_INSTALL_BINDIR) && defined(SKARNFELD_INSTALL_DATADIR)
  // Found next to the executable, as bin/../share/skarnfeld, so that the package
  // prefix (/usr) and the build's configured prefix need not agree.
  fs::path self = executablePath();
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

fs::path prepareUserGameFolder(const fs::path& dataFolder) {
  fs::path folder = userDataHome() / "skarnfeld";
  fs::create_directories(folder);
  for (const std::string& name : gameDataFiles()) {
    fs::path link = folder / name, target = dataFolder / name;
    std::error_code error;
    if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target) continue;
    fs::remove(link, error);
    fs::create_symlink(target, link);
  }
  return folder;
}
