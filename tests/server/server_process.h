#pragma once
// The real skarnfeld-server of the build, started on 127.0.0.1 and a free port with a
// store of its own, and stopped by its process id.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class ServerProcess {
 public:
  // Starts the server with the options and waits for its "listening" line; with a store
  // file given, on that file instead of one of its own; with a descriptor limit, under
  // that open-file limit (soft and hard).
  explicit ServerProcess(std::vector<std::string> options = {}, std::filesystem::path store = {},
                         unsigned descriptorLimit = 0);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  int roomsAtStart() const { return roomsAtStart_; }
  const std::filesystem::path& store() const { return store_; }

  // Kills the server at once (SIGKILL), as a crash or a power cut would.
  void kill();
  // Holds it still with its connections open (SIGSTOP), or lets it go on (SIGCONT).
  void hold(bool still);
  // Starts it again on the same port with the same store and options.
  void restart();
  // What it has written on standard error so far (shown again when the test ends).
  std::string errors() const;

 private:
  void start(const std::string& listen);

  std::filesystem::path folder_, store_;
  std::vector<std::string> options_;
  unsigned descriptorLimit_ = 0;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  int roomsAtStart_ = 0;
};

// A server that would not start: its exit status (-1 when it listened after all, and was
// stopped) and what it printed on standard output and standard error.
struct RefusedStart {
  int status = -1;
  std::string output;
};
RefusedStart startRefused(const std::filesystem::path& store,
                          std::vector<std::string> options = {});
