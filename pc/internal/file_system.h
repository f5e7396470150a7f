#pragma once
// The operating system's files as the file services (files.cpp, file_replace.cpp) use
// them: plain names in the current folder, reads and writes at an offset, and the rename
// that replaces a file. One source for each system, file_system_posix.cpp and
// file_system_windows.cpp; both raise the same run-time error for the same fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::internal {

// An open file of the system: a descriptor or a handle.
using FileHandle = std::intptr_t;

// Whether `name` can name a file in the current folder: no folder in it, and none of the
// names the system keeps for itself. A pattern for namesMatching passes too.
bool isPlainFileName(const std::string& name);

// Opens the regular file `name` for reading and writing, making it when it is missing.
// When writing it is refused, or `tryWriting` is false, the file opens for reading only
// and `readOnly` is set.
FileHandle openGameFile(const std::string& name, bool tryWriting, bool& readOnly);
// Reads at most `size` bytes at `offset` in one call; 0 at the end of the file.
size_t readAt(FileHandle file, int64_t offset, uint8_t* data, size_t size);
// Writes at most `size` bytes at `offset` in one call; 0 when nothing more fits.
size_t writeAt(FileHandle file, int64_t offset, const uint8_t* data, size_t size);
int64_t sizeOf(FileHandle file);
// Closes a file whose last write needs no check.
void closeQuietly(FileHandle file);

// The names in the current folder that `pattern` matches, with "*" for any run of
// characters and "?" for any one; a leading "." is matched only by a ".".
std::vector<std::string> namesMatching(const std::string& pattern);
void removeFile(const std::string& name);
// Removes a file if it is there, for cleaning up after a failure.
void removeQuietly(const std::string& name);

// The replacement's file: made anew (or emptied), for writing.
FileHandle createFresh(const std::string& name);
// Writes at most `size` bytes at the end of what was written; at least one.
size_t writeSome(FileHandle file, const uint8_t* data, size_t size);
// Puts the file's contents on the disk and closes it, in every case.
void flushAndClose(FileHandle file);
// Renames `from` to `to` in one step, replacing `to`, and puts the rename on the disk.
// An existing `to` that the player may not write is refused ("Permission denied").
void renameOver(const std::string& from, const std::string& to);

}  // namespace pc::internal
