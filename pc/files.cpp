#include "pc/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/service_reset.h"

namespace pc {

namespace {

struct OpenFile {
  int fd = -1;
  FileKind kind = FileKind::record;
  int recordLength = 1;
  int64_t nextRecord = 1;
  bool readOnly = false;
  bool written = false;
  std::string name;
  // Byte files are read ahead in blocks, so reading them a byte at a time stays cheap.
  std::vector<uint8_t> block;
  int64_t blockStart = 0;
};

std::map<int, OpenFile> openFiles;
constexpr int maxOpenFiles = 15;

[[noreturn]] void raiseErrno(int error) {
  switch (error) {
    case ENOENT: raiseError(errFileNotFound);
    case ENOTDIR: raiseError(errPathNotFound);
    case ENOSPC: case EFBIG: case EDQUOT: raiseError(errDiskFull);
    case EACCES: case EPERM: case EROFS: raiseError(errPermissionDenied);
    case EMFILE: case ENFILE: raiseError(errTooManyFiles);
    case ENAMETOOLONG: raiseError(errBadFileName);
    case EISDIR: raiseError(errPathFileAccessError);
    case ENXIO: case ENODEV: raiseError(errDiskNotReady);
    default: raiseError(errDeviceIoError);
  }
}

void injectedFault(const char* operation, const std::string& name) {
  noteBusy();
  if (int number = host().fileFault(operation, name)) raiseError(number);
}

// File names are plain names in the current directory.
void checkName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
      name == "." || name == "..")
    raiseError(errBadFileName);
}

// Long runs of reads (a picture being drawn) let the host show what is drawn so far.
void letHostPresent() {
  static unsigned reads = 0;
  if ((++reads & 511) == 0) serviceHostNow();
}

OpenFile& openedFile(int number) {
  auto found = openFiles.find(number);
  if (found == openFiles.end()) raiseError(errBadFileMode);
  return found->second;
}

}  // namespace

// A reset forgets the open files without telling the host: it may be gone already.
void resetFiles() {
  for (auto& [number, file] : openFiles) ::close(file.fd);
  openFiles.clear();
}

void openFile(const std::string& name, int number, FileKind kind, int recordLength) {
  retriedOperation([&] {
    if (number < 1 || number > 255) raiseError(errBadFileName);
    if (kind == FileKind::byte) recordLength = 1;
    if (recordLength < 1 || recordLength > 32767) raiseError(errBadRecordLength);
    checkName(name);
    if (openFiles.count(number)) raiseError(errFileAlreadyOpen);
    if (static_cast<int>(openFiles.size()) >= maxOpenFiles) raiseError(errTooManyFiles);
    injectedFault("open", name);
    OpenFile file;
    file.kind = kind;
    file.recordLength = recordLength;
    file.name = name;
    // The "openWrite" fault stands for a file or directory whose write access is refused.
    if (host().fileFault("openWrite", name) == 0) {
      file.fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } else {
      errno = EACCES;
    }
    if (file.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      int refused = errno;
      file.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (file.fd < 0) raiseErrno(errno == ENOENT ? refused : errno);
      file.readOnly = true;
    }
    if (file.fd < 0) raiseErrno(errno);
    struct stat info;
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(file.fd);
      raiseError(errPathFileAccessError);
    }
    openFiles[number] = file;
  });
}

void readRecord(int number, std::span<uint8_t> buffer) {
  retriedOperation(
      [&] { readRecord(number, static_cast<int32_t>(openedFile(number).nextRecord), buffer); });
}

void readRecord(int number, int32_t recordNo, std::span<uint8_t> buffer) {
  retriedOperation([&] {
    OpenFile& file = openedFile(number);
    if (recordNo < 1 || buffer.size() < static_cast<size_t>(file.recordLength))
      raiseError(errIllegalFunctionCall);
    injectedFault("read", file.name);
    off_t offset = static_cast<off_t>(recordNo - 1) * file.recordLength;
    if (file.kind == FileKind::byte) {
      if (offset < file.blockStart ||
          offset >= file.blockStart + static_cast<off_t>(file.block.size())) {
        file.block.resize(65536);
        ssize_t n;
        do n = ::pread(file.fd, file.block.data(), file.block.size(), offset);
        while (n < 0 && errno == EINTR);
        if (n < 0) raiseErrno(errno);
        file.block.resize(n);
        file.blockStart = offset;
      }
      bool inside = offset < file.blockStart + static_cast<off_t>(file.block.size());
      buffer[0] = inside ? file.block[offset - file.blockStart] : 0;
      file.nextRecord = static_cast<int64_t>(recordNo) + 1;
      letHostPresent();
      return;
    }
    size_t got = 0;
    while (got < static_cast<size_t>(file.recordLength)) {
      ssize_t n = ::pread(file.fd, buffer.data() + got, file.recordLength - got, offset + got);
      if (n < 0) {
        if (errno == EINTR) continue;
        raiseErrno(errno);
      }
      if (n == 0) break;
      got += n;
    }
    // Past the end of the file a record reads as zeros.
    std::memset(buffer.data() + got, 0, file.recordLength - got);
    file.nextRecord = static_cast<int64_t>(recordNo) + 1;
    letHostPresent();
  });
}

void writeRecord(int number, std::span<const uint8_t> buffer) {
  retriedOperation(
      [&] { writeRecord(number, static_cast<int32_t>(openedFile(number).nextRecord), buffer); });
}

void writeRecord(int number, int32_t recordNo, std::span<const uint8_t> buffer) {
  retriedOperation([&] {
    OpenFile& file = openedFile(number);
    if (file.kind != FileKind::record) raiseError(errBadFileMode);
    if (recordNo < 1 || buffer.size() < static_cast<size_t>(file.recordLength))
      raiseError(errIllegalFunctionCall);
    if (file.readOnly) raiseError(errPermissionDenied);
    injectedFault("write", file.name);
    off_t offset = static_cast<off_t>(recordNo - 1) * file.recordLength;
    size_t put = 0;
    while (put < static_cast<size_t>(file.recordLength)) {
      ssize_t n = ::pwrite(file.fd, buffer.data() + put, file.recordLength - put, offset + put);
      if (n < 0) {
        if (errno == EINTR) continue;
        raiseErrno(errno);
      }
      if (n == 0) raiseError(errDiskFull);
      put += n;
    }
    file.nextRecord = static_cast<int64_t>(recordNo) + 1;
    file.written = true;
  });
}

int32_t fileLength(int number) {
  return retriedOperation([&] {
    struct stat info;
    if (fstat(openedFile(number).fd, &info) != 0) raiseErrno(errno);
    return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
  });
}

void closeFiles(int number) {
  auto found = openFiles.find(number);
  if (found == openFiles.end()) return;
  OpenFile file = found->second;
  openFiles.erase(found);
  ::close(file.fd);
  if (file.written) host().fileWritten(file.name);
}

void closeFiles() {
  while (!openFiles.empty()) closeFiles(openFiles.begin()->first);
}

void deleteFile(const std::string& name) {
  retriedOperation([&] {
    checkName(name);
    injectedFault("delete", name);
    DIR* dir = opendir(".");
    if (!dir) raiseErrno(errno);
    std::vector<std::string> matches;
    while (dirent* entry = readdir(dir)) {
      std::string candidate = entry->d_name;
      if (candidate == "." || candidate == "..") continue;
      if (fnmatch(name.c_str(), candidate.c_str(), FNM_PERIOD) == 0) matches.push_back(candidate);
    }
    closedir(dir);
    if (matches.empty()) raiseError(errFileNotFound);
    for (const std::string& match : matches)
      if (::unlink(match.c_str()) != 0) raiseErrno(errno);
  });
}

}  // namespace pc
