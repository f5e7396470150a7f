// Printing through CUPS's commands: `lpstat -d` names the default queue, `lp` takes a job.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/sdl/print_job.h"
#include "pc/errors.h"

extern char** environ;

namespace {

// A pipe may take just part of the data, so the loop resumes at `done`. An interrupted call is
// repeated, and an empty string succeeds without a write.
bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reaps the child and returns its exit code, or -1 when the wait fails or a signal ended it, so
// callers need only compare with 0.
int waitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A negative lpProcess marks a job that has no child left to wait for; finish relies on it.
struct PrintJob::Spooler {
  pid_t lpProcess = -1;
  int jobPipe = -1;
};

std::string defaultPrintQueue() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char lpstat[] = "lpstat", dash[] = "-d";
  char* argv[] = {lpstat, dash, nullptr};
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, "lpstat", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed before reading, or read would not see the
  // end of the output after lpstat exits.
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[512];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
  }
  close(out[0]);
  // The wait comes after the output is drained, since lpstat could otherwise block on a full pipe
  // while the parent waits for it.
  if (spawned != 0 || waitExit(pid) != 0) return {};
  // "system default destination: NAME"; without a default lpstat says so in other words.
  const std::string marker = "system default destination: ";
  size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  size_t begin = at + marker.size();
  size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

PrintJob::PrintJob(const std::string& queue) : spooler(std::make_unique<Spooler>()) {
  // A job whose lp has gone must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2];
  // Without close-on-exec, lp would inherit the write end of its own input and wait forever for
  // that input to end. The copy made by dup2 does not carry the flag, so standard input stays open
  // in lp.
  if (pipe2(in, O_CLOEXEC) != 0) pc::raiseError(pc::errDeviceFault);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  // lp's "request id is ..." would only clutter the terminal.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string name = queue;
  char lp[] = "lp", dash[] = "-d";
  char* argv[] = {lp, dash, name.data(), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (spawned != 0) {
    close(in[1]);
    pc::raiseError(pc::errDeviceFault);
  }
  spooler->lpProcess = pid;
  spooler->jobPipe = in[1];
}

PrintJob::~PrintJob() {
  finish();
}

bool PrintJob::write(const std::string& bytes) {
  return writeAll(spooler->jobPipe, bytes);
}

bool PrintJob::finish() {
  if (spooler->lpProcess < 0) return true;
  // Closing the pipe is what tells lp that the text is complete; waiting for it first would hang
  // both sides.
  close(spooler->jobPipe);
  spooler->jobPipe = -1;
  bool done = waitExit(spooler->lpProcess) == 0;
  // Marks the job as ended, so the destructor's call to finish returns early instead of closing
  // and waiting again.
  spooler->lpProcess = -1;
  return done;
}
