#include "host/sdl/printer_spool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "pc/errors.h"

extern char** environ;

namespace {

constexpr double idleClose = 2.0;
const char* const fallbackFile = "PRINTER.TXT";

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

int waitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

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
  if (spawned != 0 || waitExit(pid) != 0) return {};
  // "system default destination: NAME"; without a default lpstat says so in other words.
  const std::string marker = "system default destination: ";
  size_t at = text.find(marker);
  if (at == std::string::npos) return {};
  size_t begin = at + marker.size();
  size_t end = text.find_first_of(" \t\r\n", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

PrinterSpool::~PrinterSpool() {
  finish();
}

void PrinterSpool::printLine(const std::string& text, double now) {
  // Lines less than two seconds apart belong to one printout, which goes to one place.
  if (printoutOpen && now - lastLine >= idleClose) closeJob();
  if (lastJobFailed) {
    lastJobFailed = false;
    pc::raiseError(pc::errDeviceFault);
  }
  if (!printoutOpen) {
    queue = defaultPrintQueue();
    announce();
  }
  printoutOpen = true;
  lastLine = now;
  std::string line = text + "\r\n";
  if (queue.empty()) {
    FILE* file = std::fopen(fallbackFile, "ab");
    bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) pc::raiseError(pc::errDeviceIoError);
    return;
  }
  if (lpProcess < 0) startJob();
  if (!writeAll(jobPipe, line)) {
    closeJob();
    lastJobFailed = false;
    pc::raiseError(pc::errDeviceFault);
  }
}

void PrinterSpool::announce() const {
  std::error_code error;
  std::filesystem::path file = std::filesystem::absolute(fallbackFile, error);
  if (queue.empty()) {
    std::printf("Printing to %s\n", (error ? fallbackFile : file.c_str()));
  } else {
    std::printf("Printing to the print queue %s\n", queue.c_str());
  }
  std::fflush(stdout);
}

void PrinterSpool::startJob() {
  // A job whose lp has gone must fail the write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) pc::raiseError(pc::errDeviceFault);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  // lp's "request id is ..." would only clutter the terminal.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char lp[] = "lp", dash[] = "-d";
  char* argv[] = {lp, dash, queue.data(), nullptr};
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  if (spawned != 0) {
    close(in[1]);
    pc::raiseError(pc::errDeviceFault);
  }
  lpProcess = pid;
  jobPipe = in[1];
}

void PrinterSpool::closeJob() {
  printoutOpen = false;
  if (lpProcess < 0) return;
  close(jobPipe);
  jobPipe = -1;
  lastJobFailed = waitExit(lpProcess) != 0;
  lpProcess = -1;
}

void PrinterSpool::closeIdleJob(double now) {
  if (lpProcess >= 0 && now - lastLine >= idleClose) closeJob();
}

double PrinterSpool::jobDeadline() const {
  return lpProcess >= 0 ? lastLine + idleClose : 1e300;
}

void PrinterSpool::finish() {
  closeJob();
}
