#include "host/sdl/user_folder.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The files the game reads; TOP10.DAT is the player's own and never a link.
const char* const sharedFiles[] = {"NATO.CTY",    "WTO.CTY",   "CITY.CTY",
                                   "WELCOME.SGF", "WORLD.SGF", "CITYPIC.SGF"};

fs::path userDataHome() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') throw std::runtime_error("no home folder to keep the game in");
  return fs::path(home) / ".local" / "share";
}

}  // namespace

std::optional<fs::path> installedDataFolder() {
#if defined(SKARNFELD_INSTALL_BINDIR) && defined(SKARNFELD_INSTALL_DATADIR)
  // Found next to the executable, as bin/../share/skarnfeld, so that the package
  // prefix (/usr) and the build's configured prefix need not agree.
  std::error_code error;
  fs::path self = fs::canonical("/proc/self/exe", error);
  if (error) return std::nullopt;
  fs::path relative =
      fs::path(SKARNFELD_INSTALL_DATADIR).lexically_relative(SKARNFELD_INSTALL_BINDIR);
  if (self.parent_path().filename() != fs::path(SKARNFELD_INSTALL_BINDIR).filename())
    return std::nullopt;
  fs::path data = (self.parent_path() / relative).lexically_normal();
  if (!fs::exists(data / "WELCOME.SGF", error)) return std::nullopt;
  return data;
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
