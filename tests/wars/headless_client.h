#pragma once
// skarnfeld-headless of the build in a process of its own, as one player of a network
// war: its game folder, script, output folder and per-user folder, started and stopped
// by its process id.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class HeadlessClient {
 public:
  struct Setup {
    std::filesystem::path folder;   // holds the game folder, the output and the seats
    std::string server;             // ws://127.0.0.1:PORT/ws
    std::vector<std::string> seat;  // {"--host"} or {"--join", CODE}
  };
  // Starts the runner with the script; the output of this run goes to folder/out-RUN.
  HeadlessClient(const Setup& setup, const std::string& script, const std::string& run);
  ~HeadlessClient();  // kills a run still going
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  // The code of the "Room CODE" line on standard output; empty when none came in time.
  std::string roomCode(double seconds = 10);
  // Whether link.log has a line containing `text` within the time.
  bool logShows(const std::string& text, double seconds = 10);
  // The exit code, or -1 when the run did not end in time (it is killed then).
  int finish(double seconds = 30);
  // SIGKILL, as a crash or a power cut would end it.
  void kill();

  std::filesystem::path out() const { return outDir; }
  std::filesystem::path game() const { return gameDir; }
  std::string file(const std::string& name) const;  // a file of the output, "" when missing

 private:
  std::filesystem::path gameDir, outDir;
  pid_t pid = -1;
  int exitCode = -1;
};

// Copies the game's data files into `folder`/game, once for all runs of a player.
void prepareGameFolder(const std::filesystem::path& folder);
