/*
 * Runs a redis-server child process that a test can kill, freeze and bring back. start() forks it
 * and returns only once a TCP connection to port_ succeeds. The port and folder are chosen once in
 * the constructor and stay the same across restarts, while pid_ names the current child and held_
 * tells restart() whether to wake it or start a new one.
 */
#include "tests/server/redis_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/server/free_port.h"

namespace fs = std::filesystem;
namespace net = boost::asio;

namespace {

// A refused connection is an ordinary answer here, so the error code form is used instead of the
// throwing one; the socket closes on return.
bool accepts(net::io_context& io, unsigned short port) {
  net::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({net::ip::make_address("127.0.0.1"), port}, error);
  return !error;
}

}  // namespace

RedisProcess::RedisProcess() {
  std::string pattern = (fs::temp_directory_path() / "skarnfeld-redis-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  port_ = freePort();
  start();
}

void RedisProcess::start() {
  net::io_context io;
  std::vector<std::string> arguments = {"/usr/bin/redis-server",
                                        "--bind",
                                        "127.0.0.1",
                                        "--port",
                                        std::to_string(port_),
                                        "--save",
                                        "",
                                        "--appendonly",
                                        "no",
                                        "--dir",
                                        folder_.string()};
  pid_ = fork();
  if (pid_ == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which therefore must stay alive and
    // unchanged until execv; the null pointer after them marks the end of the list.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!accepts(io, port_)) {
    // WNOHANG makes this a poll: it returns the pid once the child has ended, for example with 127
    // after a failed execv, so a hopeless start does not wait out the 60 seconds.
    if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error("redis-server did not start on port " + std::to_string(port_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

RedisProcess::~RedisProcess() {
  // A stopped process does not act on SIGTERM until it continues, so SIGCONT goes first or the
  // wait could hang. The test of pid_ matters because kill with -1 would signal every process it
  // may.
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void RedisProcess::kill() {
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void RedisProcess::hold() {
  ::kill(pid_, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid return when the child has stopped, not only when it has ended, so
  // Redis is really frozen once hold() returns.
  waitpid(pid_, &status, WUNTRACED);
  held_ = true;
}

void RedisProcess::restart() {
  if (held_) {
    ::kill(pid_, SIGCONT);
    held_ = false;
  } else {
    start();
  }
}

// The line goes through the shell, so words is split and quoted by shell rules. Only standard
// output is captured; the exit status is dropped.
std::string RedisProcess::command(const std::string& words) const {
  const std::string line = "redis-cli -p " + std::to_string(port_) + " " + words;
  std::FILE* output = popen(line.c_str(), "r");
  if (!output) throw std::runtime_error("cannot run " + line);
  std::string text;
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, output)) text += chunk;
  pclose(output);
  return text;
}
