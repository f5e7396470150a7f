/*
 * Serialises lines to standard error through one process-wide mutex.
 */
#include "host/common/error_lines.h"

#include <cstdio>

std::mutex& errorLinesLock() {
  static std::mutex lock;
  return lock;
}

// The caller must not already hold errorLinesLock(): std::mutex is not recursive.
void writeErrorLine(const std::string& line) {
  std::lock_guard hold(errorLinesLock());
  std::fputs((line + "\n").c_str(), stderr);
  std::fflush(stderr);
}
