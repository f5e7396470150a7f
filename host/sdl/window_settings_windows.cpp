// Where Windows keeps the window's settings: the local application data, since a window's
// place belongs to this machine's screens.
#include "host/common/app_data_windows.h"
#include "host/sdl/window_settings.h"

namespace fs = std::filesystem;

fs::path settingsFile() {
  fs::path folder = appDataFolder(AppData::local);
  return folder.empty() ? fs::path() : folder / "skarnfeld" / "window.conf";
}
