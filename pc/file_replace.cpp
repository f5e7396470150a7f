/*
 * Writes the contents to the fresh file, flushes and closes it, then renames it over the old one.
 * Any failure on the way removes the fresh file and rethrows, so a retry starts from nothing.
 */
#include "pc/file_replace.h"

#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/file_system.h"

namespace pc {

namespace {

// Faults injected by a test host, by operation and by the name the game uses.
void checkInjectedFault(const char* operation, const std::string& name) {
  if (int number = host().fileFault(operation, name)) raiseError(number);
}

void writeAll(internal::FileHandle file, std::span<const uint8_t> contents,
              const std::string& name) {
  size_t done = 0;
  // writeSome may take only part of the data, so the loop goes on from what was written.
  while (done < contents.size()) {
    checkInjectedFault("write", name);
    done += internal::writeSome(file, contents.data() + done, contents.size() - done);
  }
}

}  // namespace

std::string replacementName(const std::string& name) {
  return name + ".new";
}

void replaceFile(const std::string& name, std::span<const uint8_t> contents) {
  retriedOperation([&] {
    const std::string fresh = replacementName(name);
    checkInjectedFault("open", fresh);
    internal::FileHandle file = internal::createFresh(fresh);
    bool open = true;
    try {
      writeAll(file, contents, fresh);
      // Cleared before the call, so a throw from flushAndClose does not lead to a second close.
      open = false;
      internal::flushAndClose(file);
      checkInjectedFault("rename", name);
      internal::renameOver(fresh, name);
    } catch (...) {
      if (open) internal::closeQuietly(file);
      internal::removeQuietly(fresh);
      throw;
    }
  });
  host().fileWritten(name);
}

}  // namespace pc
