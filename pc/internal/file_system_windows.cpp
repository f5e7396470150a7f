// Windows's files: names in code page 437, as DOS kept them, and handles opened so that
// others may read, write and rename them as on POSIX.
#include <windows.h>

#include <cctype>
#include <string_view>

#include "pc/errors.h"
#include "pc/internal/file_system.h"

namespace pc::internal {

namespace {

constexpr UINT dosCodePage = 437;
constexpr DWORD sharedAccess = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The run-time error of each Windows error, the same as the POSIX files give for the
// same cause.
int errorNumberOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return errFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return errPathNotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return errDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return errPermissionDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return errTooManyFiles;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return errBadFileName;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_UNIT:
      return errDiskNotReady;
    default:
      return errDeviceIoError;
  }
}

[[noreturn]] void raiseWindowsError(DWORD error) {
  raiseError(errorNumberOf(error));
}

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 name devices in every folder, with
// any extension.
bool isDeviceName(const std::string& name) {
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
      base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '0' && base[3] <= '9';
}

// Every name reaches Windows through here, so that none opens a device.
std::wstring wideName(const std::string& name) {
  if (isDeviceName(name)) raiseError(errBadFileName);
  int length =
      MultiByteToWideChar(dosCodePage, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (length <= 0) raiseError(errBadFileName);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(dosCodePage, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                      length);
  return wide;
}

bool isFolder(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder in a file's place refuses access on Windows; on POSIX it is "is a directory".
[[noreturn]] void raiseNameError(const std::wstring& name, DWORD error) {
  if (error == ERROR_ACCESS_DENIED && isFolder(name)) raiseError(errPathFileAccessError);
  raiseWindowsError(error);
}

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

FileHandle fileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

OVERLAPPED at(int64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

DWORD chunk(size_t size) {
  return size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// DOS's matching of "*" and "?", without regard to case, as Windows names are found.
bool matches(const char* pattern, const char* name, bool atStart) {
  if (atStart && *name == '.' && *pattern != '.') return false;
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == '*') {
      for (const char* rest = name;; ++rest) {
        if (matches(pattern + 1, rest, false)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name || (*pattern != '?' && upper(*pattern) != upper(*name))) return false;
  }
  return !*name;
}

}  // namespace

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || isDeviceName(name)) return false;
  // Windows drops a trailing blank or dot, so such a name would open another file.
  if (name.back() == ' ' || name.back() == '.') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::string_view("/\\:\"<>|").find(static_cast<char>(c)) != std::string::npos)
      return false;
  }
  return true;
}

FileHandle openGameFile(const std::string& name, bool tryWriting, bool& readOnly) {
  std::wstring wide = wideName(name);
  if (wide.find_first_of(L"*?") != std::wstring::npos) raiseError(errBadFileName);
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_ACCESS_DENIED;
  if (tryWriting) {
    handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, sharedAccess, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = GetLastError();
  }
  readOnly = false;
  bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
                 error == ERROR_SHARING_VIOLATION;
  if (handle == INVALID_HANDLE_VALUE && refused) {
    handle = CreateFileW(wide.c_str(), GENERIC_READ, sharedAccess, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      DWORD again = GetLastError();
      raiseNameError(wide, again == ERROR_FILE_NOT_FOUND ? error : again);
    }
    readOnly = true;
  }
  if (handle == INVALID_HANDLE_VALUE) raiseNameError(wide, error);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    raiseError(errPathFileAccessError);
  }
  return fileHandle(handle);
}

size_t readAt(FileHandle file, int64_t offset, uint8_t* data, size_t size) {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  if (!ReadFile(handleOf(file), data, chunk(size), &got, &position)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    raiseWindowsError(error);
  }
  return got;
}

size_t writeAt(FileHandle file, int64_t offset, const uint8_t* data, size_t size) {
  OVERLAPPED position = at(offset);
  DWORD put = 0;
  if (!WriteFile(handleOf(file), data, chunk(size), &put, &position))
    raiseWindowsError(GetLastError());
  return put;
}

int64_t sizeOf(FileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handleOf(file), &size)) raiseWindowsError(GetLastError());
  return size.QuadPart;
}

void closeQuietly(FileHandle file) {
  CloseHandle(handleOf(file));
}

std::vector<std::string> namesMatching(const std::string& pattern) {
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};
    raiseWindowsError(error);
  }
  std::vector<std::string> names;
  do {
    char name[MAX_PATH * 2];
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(dosCodePage, WC_NO_BEST_FIT_CHARS, found.cFileName, -1, name,
                                     sizeof name, nullptr, &lossy);
    // A name that code page 437 cannot hold is one the game cannot have asked for.
    if (length <= 0 || lossy) continue;
    std::string candidate = name;
    if (candidate == "." || candidate == "..") continue;
    if (matches(pattern.c_str(), candidate.c_str(), true)) names.push_back(candidate);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void removeFile(const std::string& name) {
  std::wstring wide = wideName(name);
  if (!DeleteFileW(wide.c_str())) raiseNameError(wide, GetLastError());
}

void removeQuietly(const std::string& name) {
  DeleteFileW(wideName(name).c_str());
}

FileHandle createFresh(const std::string& name) {
  std::wstring wide = wideName(name);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raiseNameError(wide, GetLastError());
  return fileHandle(handle);
}

size_t writeSome(FileHandle file, const uint8_t* data, size_t size) {
  DWORD put = 0;
  if (!WriteFile(handleOf(file), data, chunk(size), &put, nullptr))
    raiseWindowsError(GetLastError());
  return put;
}

void flushAndClose(FileHandle file) {
  BOOL flushed = FlushFileBuffers(handleOf(file));
  DWORD error = GetLastError();
  BOOL closed = CloseHandle(handleOf(file));
  if (!flushed) raiseWindowsError(error);
  if (!closed) raiseWindowsError(GetLastError());
}

// One rename that replaces the old file; with write-through it returns once the rename
// is on the disk. A read-only or open old file refuses it and stays as it was.
void renameOver(const std::string& from, const std::string& to) {
  std::wstring target = wideName(to);
  // Windows keeps a read-only file from being replaced; checked here as well, for the file
  // systems that would let the rename through.
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    raiseError(errPermissionDenied);
  if (!MoveFileExW(wideName(from).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    raiseNameError(target, GetLastError());
}

}  // namespace pc::internal
