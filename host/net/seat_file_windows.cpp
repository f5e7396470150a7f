// The seats on Windows: in %LOCALAPPDATA%\skarnfeld\seats, which only the player's
// account may open, replaced with MoveFileExW as the Top 10 is.
#include <windows.h>

#include <stdexcept>
#include <system_error>

#include "host/common/app_data_windows.h"
#include "host/net/seat_file.h"

namespace fs = std::filesystem;

// An empty path is handed on as it is: with the subfolders added it would become a relative path
// under the working directory.
fs::path seatFolder() {
  fs::path local = appDataFolder(AppData::local);
  return local.empty() ? local : local / "skarnfeld" / "seats";
}

void replaceSeatFile(const fs::path& target, const std::string& bytes) {
  const fs::path fresh = target.wstring() + L".new";
  // CREATE_ALWAYS empties a fresh file left over from an earlier write that was cut short.
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "cannot write " + fresh.string());
  DWORD count = 0;
  const bool written =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) &&
      count == bytes.size() && FlushFileBuffers(file);
  // Closed before the move: the file was opened with no sharing, so moving it would fail while
  // this handle is open.
  CloseHandle(file);
  // When the write failed, the move is not tried and the old seat file stays as it was. Without
  // MOVEFILE_REPLACE_EXISTING the move would fail once a seat file exists.
  if (!written || !MoveFileExW(fresh.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(fresh.c_str());
    throw std::runtime_error("cannot keep the seat in " + target.string());
  }
}

// A file opened with no sharing is the lock: no other process can open it meanwhile.
std::optional<SeatLock> SeatLock::take(const fs::path& file) {
  // OPEN_ALWAYS makes the file when it is missing and otherwise opens it with its contents kept.
  HANDLE opened = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened != INVALID_HANDLE_VALUE) return SeatLock(reinterpret_cast<std::intptr_t>(opened));
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return std::nullopt;
  throw std::system_error(static_cast<int>(error), std::system_category(),
                          "cannot open " + file.string());
}

// Closing the handle lets others open the file again. Setting it to none makes a second call, or
// the destructor after a move, do nothing.
void SeatLock::release() {
  if (handle != none) CloseHandle(reinterpret_cast<HANDLE>(handle));
  handle = none;
}
