// Where a POSIX desktop keeps the window's settings.
#include <cstdlib>

#include "host/sdl/window_settings.h"

namespace fs = std::filesystem;

fs::path settingsFile() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "skarnfeld" / "window.conf";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return fs::path(home) / ".config" / "skarnfeld" / "window.conf";
}
