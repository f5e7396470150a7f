/*
 * Keeps a table of open files by number and moves fixed-length records between them and the
 * caller's buffers. openFile adds an entry, reads and writes look it up through openedFile and
 * advance its nextRecord, and closeFiles removes it. The overloads without a record number pass
 * nextRecord to the others. Byte files can only be read, through a block held in memory; record
 * files go to the file at each call. The host hears of a written file when it is closed.
 */
#include "pc/files.h"

#include <cstring>
#include <map>
#include <vector>

#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/file_system.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/service_reset.h"

namespace pc {

namespace {

using internal::FileHandle;

struct OpenFile {
  FileHandle handle = -1;
  FileKind kind = FileKind::record;
  int recordLength = 1;
  // Record numbers count from 1. Each successful read or write sets this to the record after it,
  // also when the caller named the record.
  int64_t nextRecord = 1;
  bool readOnly = false;
  bool written = false;
  std::string name;
  // Byte files are read ahead in blocks, so reading them a byte at a time stays cheap.
  std::vector<uint8_t> block;
  // File offset of block[0]; the block covers blockStart up to blockStart + block.size(), end
  // excluded.
  int64_t blockStart = 0;
};

std::map<int, OpenFile> openFiles;
constexpr int maxOpenFiles = 15;

void injectedFault(const char* operation, const std::string& name) {
  noteBusy();
  if (int number = host().fileFault(operation, name)) raiseError(number);
}

// File names are plain names in the current directory.
void checkName(const std::string& name) {
  if (!internal::isPlainFileName(name)) raiseError(errBadFileName);
}

// Long runs of reads (a picture being drawn) let the host show what is drawn so far.
void letHostPresent() {
  // One count serves all files; the mask of 511 lets every 512th read through.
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
  for (auto& [number, file] : openFiles) internal::closeQuietly(file.handle);
  openFiles.clear();
}

void openFile(const std::string& name, int number, FileKind kind, int recordLength) {
  retriedOperation([&] {
    if (number < 1 || number > 255) raiseError(errBadFileName);
    // A byte file has records of length 1 whatever the caller passes, so a record number is the
    // byte's offset plus 1.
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
    bool writable = host().fileFault("openWrite", name) == 0;
    file.handle = internal::openGameFile(name, writable, file.readOnly);
    // Stored only after the open succeeded, so a failed attempt leaves the number free for the
    // retry.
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
    // Widened before multiplying, as the product can exceed 32 bits. Record 3 of length 128 starts
    // at offset 256.
    int64_t offset = static_cast<int64_t>(recordNo - 1) * file.recordLength;
    if (file.kind == FileKind::byte) {
      // A byte outside the block loads a new one that starts at that byte. After a load at offset
      // 0 of a long file, offsets 0 to 65535 need no further read.
      if (offset < file.blockStart ||
          offset >= file.blockStart + static_cast<int64_t>(file.block.size())) {
        file.block.resize(65536);
        size_t n = internal::readAt(file.handle, offset, file.block.data(), file.block.size());
        file.block.resize(n);
        file.blockStart = offset;
      }
      // Still outside after loading means past the end of the file; such a byte reads as 0.
      bool inside = offset < file.blockStart + static_cast<int64_t>(file.block.size());
      buffer[0] = inside ? file.block[offset - file.blockStart] : 0;
      file.nextRecord = static_cast<int64_t>(recordNo) + 1;
      letHostPresent();
      return;
    }
    size_t got = 0;
    // readAt may return less than asked, so the loop continues until the record is full or a read
    // returns nothing.
    while (got < static_cast<size_t>(file.recordLength)) {
      size_t n = internal::readAt(file.handle, offset + static_cast<int64_t>(got),
                                  buffer.data() + got, file.recordLength - got);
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
    // Byte files are refused, so a write never has to update a block that was read ahead.
    if (file.kind != FileKind::record) raiseError(errBadFileMode);
    if (recordNo < 1 || buffer.size() < static_cast<size_t>(file.recordLength))
      raiseError(errIllegalFunctionCall);
    if (file.readOnly) raiseError(errPermissionDenied);
    injectedFault("write", file.name);
    int64_t offset = static_cast<int64_t>(recordNo - 1) * file.recordLength;
    size_t put = 0;
    while (put < static_cast<size_t>(file.recordLength)) {
      size_t n = internal::writeAt(file.handle, offset + static_cast<int64_t>(put),
                                   buffer.data() + put, file.recordLength - put);
      // A write that takes nothing counts as a full disk; without this the loop would not end.
      if (n == 0) raiseError(errDiskFull);
      put += n;
    }
    file.nextRecord = static_cast<int64_t>(recordNo) + 1;
    file.written = true;
  });
}

int32_t fileLength(int number) {
  return retriedOperation([&] {
    int64_t size = internal::sizeOf(openedFile(number).handle);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  });
}

// A number that is not open is ignored. The entry is copied and erased before the host is called,
// so the table no longer lists the file by then.
void closeFiles(int number) {
  auto found = openFiles.find(number);
  if (found == openFiles.end()) return;
  OpenFile file = found->second;
  openFiles.erase(found);
  internal::closeQuietly(file.handle);
  if (file.written) host().fileWritten(file.name);
}

// Each close erases its entry, so the loop takes the first one afresh instead of keeping an
// iterator.
void closeFiles() {
  while (!openFiles.empty()) closeFiles(openFiles.begin()->first);
}

void deleteFile(const std::string& name) {
  retriedOperation([&] {
    checkName(name);
    injectedFault("delete", name);
    // One name can match several files; all matches are removed, and none at all is an error.
    std::vector<std::string> matches = internal::namesMatching(name);
    if (matches.empty()) raiseError(errFileNotFound);
    for (const std::string& match : matches) internal::removeFile(match);
  });
}

}  // namespace pc
