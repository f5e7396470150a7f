#pragma once
// A real redis-server for the tests, started on 127.0.0.1 and a free port with nothing
// kept on disk, and stopped by its process id.
#include <sys/types.h>

#include <filesystem>
#include <string>

class RedisProcess {
 public:
  // Starts it and waits until it takes connections; throws when it does not.
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  // "127.0.0.1:PORT", as --redis takes it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // What redis-cli prints for the command, for example "CLIENT KILL TYPE pubsub".
  std::string command(const std::string& words) const;

  // Stops it at once (SIGKILL), or holds it still with its connections open (SIGSTOP).
  void kill();
  void hold();
  // Starts it again after kill, on the same port and with nothing kept, or lets it go
  // on after hold.
  void restart();

 private:
  void start();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  bool held_ = false;
};
