#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process
// itself (a file-size limit, another user). The child's result is its exit code.
#include <grp.h>
#include <pwd.h>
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

// What runUnprivileged answers when the child could not give up root.
constexpr int noUnprivilegedUser = 254;

// Whether the user nobody exists, for root to become in runUnprivileged.
inline bool canRunUnprivileged() {
  return geteuid() != 0 || getpwnam("nobody") != nullptr;
}

// As runInChild, with `body` run by a user whom the file modes bind: as root, the user
// nobody, since root may write into and enter every folder; else the user of the test.
inline int runUnprivileged(const std::function<int()>& body) {
  return runInChild([&] {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0)
        return noUnprivilegedUser;
    }
    return body();
  });
}
