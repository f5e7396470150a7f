/*
 * Looks up the folder in the environment first and asks the shell only when that gives no absolute
 * path.
 */
#include "host/common/app_data_windows.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace fs = std::filesystem;

fs::path appDataFolder(AppData which) {
  const wchar_t* variable = which == AppData::roaming ? L"APPDATA" : L"LOCALAPPDATA";
  if (DWORD length = GetEnvironmentVariableW(variable, nullptr, 0)) {
    std::wstring value(length, L'\0');
    // The first call's length counts the terminating null, the second's does not, so this resize
    // cuts it off.
    value.resize(GetEnvironmentVariableW(variable, value.data(), length));
    if (fs::path folder = value; folder.is_absolute()) return folder;
  }
  PWSTR known = nullptr;
  fs::path folder;
  const KNOWNFOLDERID& id =
      which == AppData::roaming ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData;
  if (SHGetKnownFolderPath(id, 0, nullptr, &known) == S_OK) folder = known;
  // Freed even after a failed call; a null pointer is allowed.
  CoTaskMemFree(known);
  return folder.is_absolute() ? folder : fs::path();
}
