#include "tests/server/server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

ServerProcess::ServerProcess(std::vector<std::string> options) : options_(std::move(options)) {
  std::string pattern = (fs::temp_directory_path() / "skarnfeld-server-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  store_ = folder_ / "rooms.db";
  start("127.0.0.1:0");
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void ServerProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::restart() {
  kill();
  start("127.0.0.1:" + std::to_string(port_));
}

void ServerProcess::start(const std::string& listen) {
  int output[2];
  if (pipe(output) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> arguments = {SKARNFELD_BINARY_DIR "/skarnfeld-server",
                                        "--listen",
                                        listen,
                                        "--store",
                                        store_.string(),
                                        "--data",
                                        SKARNFELD_SOURCE_DIR "/data"};
  arguments.insert(arguments.end(), options_.begin(), options_.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(output[1]);
  // The first line says where it listens: "skarnfeld-server listening on 127.0.0.1:PORT ...".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{output[0], POLLIN, 0};
    if (poll(&wait, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(output[0], chunk, sizeof chunk);
    if (got <= 0) break;
    line.append(chunk, static_cast<size_t>(got));
  }
  close(output[0]);
  std::smatch match;
  if (!std::regex_search(line, match,
                         std::regex(R"(listening on 127\.0\.0\.1:(\d+) with (\d+) rooms)"))) {
    kill();
    throw std::runtime_error("the server did not start: " + line);
  }
  port_ = static_cast<unsigned short>(std::stoi(match[1]));
  roomsAtStart_ = std::stoi(match[2]);
}
