/*
 * Runs the headless game as a child process and watches it from outside through the files it
 * writes. The constructor writes the script, forks and redirects the child's standard streams into
 * the output folder, which roomCode and logShows then poll. A positive pid means a child not yet
 * reaped; finish and kill both reap it and reset pid, so either may be called again.
 * prepareGameFolder fills the folder passed as --dir, since the constructor creates only the
 * output folder.
 */
#include "tests/wars/headless_client.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/file_text.h"

namespace fs = std::filesystem;

namespace {

// Polls `ready` every few milliseconds until it holds or the time is up.
template <class Ready>
bool within(double seconds, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Tested before the clock, so the condition gets at least one try even with a time of zero.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string textOf(const fs::path& path) {
  // The error code overload reports failure as false instead of throwing, as a poll may come
  // before the child has created the file.
  std::error_code error;
  return fs::exists(path, error) ? fileText(path) : "";
}

}  // namespace

void prepareGameFolder(const fs::path& folder) {
  fs::create_directories(folder / "game");
  for (const auto& entry : fs::directory_iterator(fs::path(SKARNFELD_SOURCE_DIR) / "data")) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".CTY" || ext == ".SGF")
      fs::copy_file(entry.path(), folder / "game" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
  }
}

HeadlessClient::HeadlessClient(const Setup& setup, const std::string& script,
                               const std::string& run)
    : gameDir(setup.folder / "game"), outDir(setup.folder / ("out-" + run)) {
  fs::create_directories(outDir);
  const fs::path scriptFile = setup.folder / (run + ".script");
  std::ofstream(scriptFile) << script;
  std::vector<std::string> arguments = {SKARNFELD_BINARY_DIR "/skarnfeld-headless",
                                        "--dir",
                                        gameDir.string(),
                                        "--script",
                                        scriptFile.string(),
                                        "--out",
                                        outDir.string(),
                                        "--seed",
                                        "1",
                                        "--limit",
                                        "600",
                                        "--server",
                                        setup.server};
  arguments.insert(arguments.end(), setup.seat.begin(), setup.seat.end());
  const std::string stateHome = (setup.folder / "state").string();
  const std::string stdoutFile = (outDir / "stdout.txt").string();
  const std::string stderrFile = (outDir / "stderr.txt").string();
  pid = fork();
  if (pid == 0) {
    // The seats go to this player's own per-user folder.
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    // Failures in the child surface as exit code 126 here or 127 after execv; _exit leaves without
    // flushing stdio buffers copied from the parent.
    if (!freopen(stdoutFile.c_str(), "w", stdout) || !freopen(stderrFile.c_str(), "w", stderr))
      _exit(126);
    std::vector<char*> argv;
    // These pointers reach into the strings of `arguments`, which must stay unchanged until execv.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) throw std::runtime_error("cannot start skarnfeld-headless");
}

HeadlessClient::~HeadlessClient() {
  kill();
}

std::string HeadlessClient::file(const std::string& name) const {
  return textOf(outDir / name);
}

std::string HeadlessClient::roomCode(double seconds) {
  std::string code;
  within(seconds, [&] {
    std::istringstream lines(file("stdout.txt"));
    std::string word;
    while (lines >> word) {
      if (word == "Room" && lines >> code) return true;
    }
    return false;
  });
  return code;
}

bool HeadlessClient::logShows(const std::string& text, double seconds) {
  return within(seconds, [&] { return file("link.log").find(text) != std::string::npos; });
}

int HeadlessClient::finish(double seconds) {
  if (pid > 0) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs; a return equal to pid means it has ended
    // and is reaped.
    const bool ended = within(seconds, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
      kill();
      return -1;
    }
    pid = -1;
    // A normal exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return exitCode;
}

void HeadlessClient::kill() {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  // Blocks until the killed child is reaped, so no zombie stays and its files no longer change.
  waitpid(pid, nullptr, 0);
  pid = -1;
  exitCode = 128 + SIGKILL;
}
