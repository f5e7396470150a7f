#include "tests/server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Spawned {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output (and error, when asked)
};

// Its standard error goes with its output when `withErrors`, else to the file `errors`
// when one is given; with a descriptor limit it runs under that open-file limit.
Spawned spawnServer(const std::string& listen, const fs::path& store,
                    const std::vector<std::string>& options, bool withErrors,
                    const fs::path& errors = {}, unsigned descriptorLimit = 0) {
  int output[2];
  if (pipe(output) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> arguments = {SKARNFELD_BINARY_DIR "/skarnfeld-server",
                                        "--listen",
                                        listen,
                                        "--store",
                                        store.string(),
                                        "--data",
                                        SKARNFELD_SOURCE_DIR "/data"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    if (withErrors) dup2(output[1], STDERR_FILENO);
    if (!errors.empty()) {
      const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (file >= 0) dup2(file, STDERR_FILENO);
    }
    if (descriptorLimit != 0) {
      const rlimit limit{descriptorLimit, descriptorLimit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  return {pid, output[0]};
}

// Reads until `enough` holds of what came, the output ends (`ended`) or the deadline passes.
template <class Enough>
std::string readOutput(int from, Enough enough, bool* ended = nullptr) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!enough(text) && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{from, POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(from, chunk, sizeof chunk);
    if (got <= 0) {
      if (ended) *ended = true;
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> options, fs::path store,
                             unsigned descriptorLimit)
    : options_(std::move(options)), descriptorLimit_(descriptorLimit) {
  std::string pattern = (fs::temp_directory_path() / "skarnfeld-server-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  store_ = store.empty() ? folder_ / "rooms.db" : std::move(store);
  start("127.0.0.1:0");
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    // A server that ended before the test was done says how, beside its own lines.
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      std::cerr << "the server (process " << pid_ << ") had ended "
                << (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                        : "with status " + std::to_string(WEXITSTATUS(status)))
                << "\n";
    } else {
      ::kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::cerr << errors();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::hold(bool still) {
  if (pid_ > 0) ::kill(pid_, still ? SIGSTOP : SIGCONT);
}

void ServerProcess::restart() {
  kill();
  start("127.0.0.1:" + std::to_string(port_));
}

void ServerProcess::start(const std::string& listen) {
  const Spawned server =
      spawnServer(listen, store_, options_, false, folder_ / "errors.txt", descriptorLimit_);
  pid_ = server.pid;
  // The first line says where it listens: "skarnfeld-server listening on 127.0.0.1:PORT ...".
  const std::string line = readOutput(
      server.output, [](const std::string& text) { return text.find('\n') != std::string::npos; });
  close(server.output);
  std::smatch match;
  if (!std::regex_search(line, match,
                         std::regex(R"(listening on 127\.0\.0\.1:(\d+) with (\d+) rooms)"))) {
    kill();
    throw std::runtime_error("the server did not start: " + line + errors());
  }
  port_ = static_cast<unsigned short>(std::stoi(match[1]));
  roomsAtStart_ = std::stoi(match[2]);
}

std::string ServerProcess::errors() const {
  std::ifstream file(folder_ / "errors.txt");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

RefusedStart startRefused(const fs::path& store, std::vector<std::string> options) {
  const Spawned server = spawnServer("127.0.0.1:0", store, options, true);
  RefusedStart refused;
  bool ended = false;
  // Everything it says until it exits (its output ends), or its "listening" line.
  refused.output = readOutput(
      server.output,
      [](const std::string& text) { return text.find("listening on") != std::string::npos; },
      &ended);
  close(server.output);
  if (!ended) ::kill(server.pid, SIGKILL);  // it listened, or hung
  int status = 0;
  waitpid(server.pid, &status, 0);
  if (ended && WIFEXITED(status)) refused.status = WEXITSTATUS(status);
  return refused;
}
