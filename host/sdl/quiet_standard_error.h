#pragma once
// Standard error silenced while the object lives: on POSIX the sound libraries below SDL
// print their own errors when a machine has no sound card, and the game reports it in
// one line (quiet_standard_error_posix.cpp). Windows's sound drivers print nothing, and
// there the object leaves standard error as it is (quiet_standard_error_windows.cpp).
// The player's own lines (host/common/error_lines.h) wait meanwhile, and are written
// when it ends.
#include <mutex>

#include "host/common/error_lines.h"

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  std::lock_guard<std::mutex> hold{errorLinesLock()};
  int saved = -1;  // the descriptor standard error is put back to
};
