/*
 * Points standard error at /dev/null and later restores it from a duplicate, flushing before each
 * switch so that buffered text follows the earlier target.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/sdl/quiet_standard_error.h"

// Standard error goes to /dev/null meanwhile.
QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

QuietStandardError::~QuietStandardError() {
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
}
