#include "pc/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/errors.h"
#include "pc/host.h"

namespace pc {

namespace {

// The same numbers as the other file services give for these causes.
int errorNumberOf(int code) {
  switch (code) {
    case ENOENT:
      return errFileNotFound;
    case ENOTDIR:
      return errPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return errDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return errPermissionDenied;
    case EMFILE:
    case ENFILE:
      return errTooManyFiles;
    case ENAMETOOLONG:
      return errBadFileName;
    case EISDIR:
      return errPathFileAccessError;
    case ENXIO:
    case ENODEV:
      return errDiskNotReady;
    default:
      return errDeviceIoError;
  }
}

[[noreturn]] void raiseFromErrno() {
  raiseError(errorNumberOf(errno));
}

// Faults injected by a test host, by operation and by the name the game uses.
void checkInjectedFault(const char* operation, const std::string& name) {
  if (int number = host().fileFault(operation, name)) raiseError(number);
}

void writeAll(int fd, std::span<const uint8_t> contents, const std::string& name) {
  size_t done = 0;
  while (done < contents.size()) {
    checkInjectedFault("write", name);
    ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      raiseFromErrno();
    }
    done += static_cast<size_t>(written);
  }
}

// The rename itself must reach the disk too, or a power cut could bring back the old file.
void syncDirectory() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raiseFromErrno();
  int result = ::fsync(fd);
  int code = errno;
  ::close(fd);
  if (result != 0 && code != EINVAL) raiseError(errorNumberOf(code));
}

}  // namespace

std::string replacementName(const std::string& name) {
  return name + ".new";
}

void replaceFile(const std::string& name, std::span<const uint8_t> contents) {
  retriedOperation([&] {
    const std::string fresh = replacementName(name);
    checkInjectedFault("open", fresh);
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) raiseFromErrno();
    try {
      writeAll(fd, contents, fresh);
      if (::fsync(fd) != 0) raiseFromErrno();
      int closed = ::close(fd);
      fd = -1;
      if (closed != 0) raiseFromErrno();
      checkInjectedFault("rename", name);
      if (std::rename(fresh.c_str(), name.c_str()) != 0) raiseFromErrno();
    } catch (...) {
      if (fd >= 0) ::close(fd);
      ::unlink(fresh.c_str());
      throw;
    }
    syncDirectory();
  });
  host().fileWritten(name);
}

}  // namespace pc
