#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "pc/errors.h"
#include "pc/internal/file_system.h"

namespace pc::internal {

namespace {

// The run-time error of each errno.
[[noreturn]] void raiseErrno(int error) {
  // The cases have no break because raiseError does not return; otherwise ENOENT would run on into
  // ENOTDIR.
  switch (error) {
    case ENOENT:
      raiseError(errFileNotFound);
    case ENOTDIR:
      raiseError(errPathNotFound);
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      raiseError(errDiskFull);
    case EACCES:
    case EPERM:
    case EROFS:
      raiseError(errPermissionDenied);
    case EMFILE:
    case ENFILE:
      raiseError(errTooManyFiles);
    case ENAMETOOLONG:
      raiseError(errBadFileName);
    case EISDIR:
      raiseError(errPathFileAccessError);
    case ENXIO:
    case ENODEV:
      raiseError(errDiskNotReady);
    default:
      raiseError(errDeviceIoError);
  }
}

int descriptor(FileHandle file) {
  return static_cast<int>(file);
}

#ifndef __EMSCRIPTEN__
bool inGroup(gid_t group) {
  if (group == getegid()) return true;
  int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(std::max(count, 0)));
  count = getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<size_t>(std::max(count, 0)));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether this player may write the file: the system's own answer, except for root, whom
// the system lets write any file. For root the mode bits answer as for any other user, so
// that a file made read-only stays so.
bool mayWrite(const std::string& name, const struct stat& info) {
  if (geteuid() != 0) return faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
  if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (inGroup(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}
#endif

}  // namespace

bool isPlainFileName(const std::string& name) {
  // A NUL would end the name early in c_str(), so "A\0B" would open "A".
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name != "." && name != "..";
}

FileHandle openGameFile(const std::string& name, bool tryWriting, bool& readOnly) {
  int fd = -1;
  if (tryWriting) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  } else {
    // Counts as a refused write, so the read-only branch below serves both cases.
    errno = EACCES;
  }
  readOnly = false;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    int refused = errno;
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file here is one that could not be made either, so the first refusal is reported:
    // permission denied, not file not found.
    if (fd < 0) raiseErrno(errno == ENOENT ? refused : errno);
    readOnly = true;
  }
  if (fd < 0) raiseErrno(errno);
  struct stat info;
  // A folder can be opened with O_RDONLY, so success alone does not prove a regular file.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    raiseError(errPathFileAccessError);
  }
  return fd;
}

size_t readAt(FileHandle file, int64_t offset, uint8_t* data, size_t size) {
  ssize_t n;
  // A signal can interrupt the call before it moves a byte, so it is simply repeated.
  do n = ::pread(descriptor(file), data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) raiseErrno(errno);
  return static_cast<size_t>(n);
}

size_t writeAt(FileHandle file, int64_t offset, const uint8_t* data, size_t size) {
  ssize_t n;
  do n = ::pwrite(descriptor(file), data, size, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) raiseErrno(errno);
  return static_cast<size_t>(n);
}

int64_t sizeOf(FileHandle file) {
  struct stat info;
  if (fstat(descriptor(file), &info) != 0) raiseErrno(errno);
  return info.st_size;
}

void closeQuietly(FileHandle file) {
  ::close(descriptor(file));
}

std::vector<std::string> namesMatching(const std::string& pattern) {
  DIR* dir = opendir(".");
  if (!dir) raiseErrno(errno);
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    // A pattern such as ".*" would otherwise match the folder itself and its parent.
    if (candidate == "." || candidate == "..") continue;
    if (fnmatch(pattern.c_str(), candidate.c_str(), FNM_PERIOD) == 0) matches.push_back(candidate);
  }
  closedir(dir);
  return matches;
}

void removeFile(const std::string& name) {
  if (::unlink(name.c_str()) != 0) raiseErrno(errno);
}

void removeQuietly(const std::string& name) {
  ::unlink(name.c_str());
}

FileHandle createFresh(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) raiseErrno(errno);
  return fd;
}

size_t writeSome(FileHandle file, const uint8_t* data, size_t size) {
  ssize_t written;
  do written = ::write(descriptor(file), data, size);
  while (written < 0 && errno == EINTR);
  if (written < 0) raiseErrno(errno);
  return static_cast<size_t>(written);
}

void flushAndClose(FileHandle file) {
  int synced = ::fsync(descriptor(file));
  // Kept because close may overwrite errno. The descriptor is closed before either error is
  // raised, and a failed sync is reported ahead of a failed close.
  int code = errno;
  int closed = ::close(descriptor(file));
  if (synced != 0) raiseErrno(code);
  if (closed != 0) raiseErrno(errno);
}

// A file the player may not write is not replaced, as on Windows, though the folder would
// allow the rename. The rename itself must reach the disk too, or a power cut could bring
// back the old file.
void renameOver(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__
  // The browser's storage has no modes a player could set: the page has no such check.
  struct stat old;
  if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode) && !mayWrite(to, old))
    raiseError(errPermissionDenied);
#endif
  if (std::rename(from.c_str(), to.c_str()) != 0) raiseErrno(errno);
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raiseErrno(errno);
  int result = ::fsync(fd);
  int code = errno;
  ::close(fd);
  if (result != 0 && code != EINVAL) raiseErrno(code);
}

}  // namespace pc::internal
