// The folders on Windows: the player's is %APPDATA%\skarnfeld, with copies of the game's
// data (links need rights a player rarely has), and the installed data lies beside the
// program, in its folder data\ or in the folder itself.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "host/common/app_data_windows.h"
#include "host/sdl/user_folder.h"

namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The copy is written beside the old one and renamed over it, so a copy cut short leaves
// no half file under the game's name.
void refreshCopy(const fs::path& source, const fs::path& copy) {
  std::error_code error;
  if (fs::is_regular_file(copy, error) && fs::file_size(copy, error) == fs::file_size(source) &&
      contentsOf(copy) == contentsOf(source))
    return;
  fs::path fresh = copy;
  fresh += ".new";
  fs::copy_file(source, fresh, fs::copy_options::overwrite_existing);
  fs::rename(fresh, copy);
}

}  // namespace

fs::path executablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

bool canEnterFolder(const fs::path& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_ACCESS_DENIED;
  FindClose(search);
  return true;
}

std::optional<fs::path> installedDataFolder() {
  fs::path self = executablePath();
  if (self.empty()) return std::nullopt;
  for (const fs::path& folder : {self.parent_path() / "data", self.parent_path()}) {
    if (holdsGameData(folder)) return folder;
  }
  return std::nullopt;
}

fs::path prepareUserGameFolder(const fs::path& dataFolder) {
  fs::path appData = appDataFolder(AppData::roaming);
  if (appData.empty()) throw FolderError("no application data folder to keep the game in", 1);
  fs::path folder = appData / "skarnfeld";
  fs::create_directories(folder);
  for (const std::string& name : gameDataFiles()) refreshCopy(dataFolder / name, folder / name);
  return folder;
}
