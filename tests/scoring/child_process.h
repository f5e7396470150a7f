#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process
// itself (a file-size limit, another user). The child's result is its exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// The exit code of `body` run in a child process; 255 when it ended otherwise.
inline int runInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int code = 255;
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(code);
  }
  if (child < 0) return 255;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
  return WEXITSTATUS(status);
}
