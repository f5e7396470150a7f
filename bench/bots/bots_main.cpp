// skarnfeld_bots: a load of bot players for skarnfeld-server. Each room is a pair of bots
// that creates and joins it, then plays its wars as players do; the report gives the time
// from the second plan of a round to both reveals, the errors and the messages lost. The
// rooms may be shared out among several processes, since each holds as many connections
// as its limit of open files allows.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bots/city_choices.h"
#include "bench/bots/match.h"
#include "bench/bots/tally.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<BotConnection::Endpoint> servers;
  std::vector<boost::asio::ip::address> sources;  // process k connects from the k-th, in turn
  long rooms = 200;
  int processes = 1;
  // For the whole run; each process starts its part of it.
  long roomsPerSecond = 500;
  std::chrono::seconds seatingLimit{120};  // for the last room to be seated
  std::chrono::seconds playLimit{300};     // for the last room to finish its wars
  std::string data = "data";
  Scenario scenario;
  unsigned seed = 1;
};

const char* usage =
    "usage: skarnfeld_bots --server HOST:PORT [--server HOST:PORT]... [--rooms N] [--processes N]\n"
    "                      [--source ADDRESS]... [--rate ROOMS_PER_SECOND] [--wars N]\n"
    "                      [--think MIN:MAX] [--answer MIN:MAX] [--limit SECONDS] [--data DIR]\n"
    "                      [--seed N] [--watchers N]\n"
    "With several servers each room's host sits on one and its guest on the next; the\n"
    "processes connect from the --source addresses in turn.\n"
    "Times are in seconds; --think and --answer are the ranges of the bots' thought.\n"
    "--watchers N: N more connections watch each room, from its seating on.\n";

BotConnection::Endpoint endpointOf(const std::string& text) {
  // The last colon splits off the port, so an IPv6 address keeps its own: "::1:9000" gives ::1 and
  // 9000. The host has to be a numeric address, since make_address looks up no names.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) throw std::invalid_argument("no port in " + text);
  return {boost::asio::ip::make_address(text.substr(0, colon)),
          static_cast<unsigned short>(std::stoul(text.substr(colon + 1)))};
}

void rangeOf(const std::string& text, std::chrono::milliseconds& min,
             std::chrono::milliseconds& max) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw std::invalid_argument("no range in " + text);
  // Fractions of a second are kept to the millisecond: "0.5:2" gives 500 and 2000. Equal ends are
  // allowed and make a fixed wait.
  min = std::chrono::milliseconds(static_cast<long>(std::stod(text.substr(0, colon)) * 1000));
  max = std::chrono::milliseconds(static_cast<long>(std::stod(text.substr(colon + 1)) * 1000));
  if (min.count() < 0 || max < min) throw std::invalid_argument("bad range " + text);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string name = argv[k];
    // There are no bare flags: arguments are taken in pairs, and the one after a name is its value
    // whatever it looks like.
    if (k + 1 >= argc) throw std::invalid_argument(name + " wants a value");
    const std::string value = argv[++k];
    if (name == "--server")
      options.servers.push_back(endpointOf(value));
    else if (name == "--source")
      options.sources.push_back(boost::asio::ip::make_address(value));
    else if (name == "--rooms")
      options.rooms = std::stol(value);
    else if (name == "--processes")
      options.processes = std::stoi(value);
    else if (name == "--rate")
      options.roomsPerSecond = std::stol(value);
    else if (name == "--wars")
      options.scenario.wars = std::stoi(value);
    else if (name == "--think")
      rangeOf(value, options.scenario.planMin, options.scenario.planMax);
    else if (name == "--answer")
      rangeOf(value, options.scenario.answerMin, options.scenario.answerMax);
    else if (name == "--limit")
      options.playLimit = std::chrono::seconds(std::stol(value));
    else if (name == "--data")
      options.data = value;
    else if (name == "--watchers")
      options.scenario.watchers = std::stoi(value);
    else if (name == "--seed")
      options.seed = static_cast<unsigned>(std::stoul(value));
    else
      throw std::invalid_argument("unknown option " + name);
  }
  if (options.servers.empty()) throw std::invalid_argument("no server");
  if (options.rooms < 1 || options.processes < 1 || options.roomsPerSecond < 1 ||
      options.scenario.wars < 1 || options.scenario.watchers < 0) {
    throw std::invalid_argument("rooms, processes, rate and wars are at least 1, watchers 0");
  }
  return options;
}

// One process's rooms: started at its share of the rate, played once every room of the
// run is seated, stopped once every room is done or the time is up.
class Worker {
 public:
  Worker(const Options& options, const CityChoices& choices, RunCounts& counts, int index)
      : options_(options), counts_(counts), timer_(io_) {
    const boost::asio::ip::address source =
        options.sources.empty()
            ? boost::asio::ip::address()
            : options.sources[static_cast<size_t>(index) % options.sources.size()];
    // Rooms are dealt out in turn, so every room belongs to exactly one process: with 10 rooms and
    // 3 processes, process 1 takes rooms 1, 4 and 7.
    for (long room = index; room < options.rooms; room += options.processes) {
      const size_t host = static_cast<size_t>(room) % options.servers.size();
      // With two servers room 3 has its host on server 1 and its guest on server 0; with a single
      // server both land on it.
      const size_t guest = (host + 1) % options.servers.size();
      // The seed follows the room's number and not the process, so a room starts from the same
      // random state however the rooms are shared out.
      matches_.push_back(std::make_unique<Match>(io_, options.servers[host], options.servers[guest],
                                                 source, choices, options.scenario, tally_, counts,
                                                 options.seed + static_cast<unsigned>(room)));
    }
  }

  void run() {
    begun_ = Clock::now();
    tick();
    io_.run();
  }
  const Tally& tally() const { return tally_; }

 private:
  static constexpr std::chrono::milliseconds step{10};

  // The worker's whole schedule, run about every 10 ms on the same thread as the matches, so it
  // needs no locks. The phases go one way: starting and seating, playing, stopped.
  void tick() {
    const auto elapsed = std::chrono::duration<double>(Clock::now() - begun_).count();
    const double share = static_cast<double>(options_.roomsPerSecond) / options_.processes;
    // The count due comes from the time elapsed, so a late tick catches up. At 500 rooms a second
    // over 2 processes the share is 250: after 0.1 s 26 rooms are due, the added one being the
    // room started at once.
    const size_t due = std::min(matches_.size(), static_cast<size_t>(elapsed * share) + 1);
    while (started_ < due) matches_[started_++]->start();
    // The seated count is shared by all processes and includes rooms given up, so a failed room
    // does not hold back the others. The time limit covers rooms that neither get seated nor give
    // up.
    if (!playing_ && (counts_.seated == options_.rooms ||
                      Clock::now() - begun_ > seatingTime() + options_.seatingLimit)) {
      playing_ = true;
      playBegun_ = Clock::now();
      for (auto& match : matches_) {
        // A room not seated by now is never played. Unless it gives up later it stays out of the
        // done count, and the run then lasts until playLimit.
        if (match->seated()) match->play();
      }
    }
    if (playing_ && !stopped_ &&
        (counts_.done == options_.rooms || Clock::now() - playBegun_ > options_.playLimit)) {
      stopped_ = true;
      stoppedAt_ = Clock::now();
      for (auto& match : matches_) match->stop();
    }
    // Once the closes are through, or at the latest a while later.
    if (stopped_ && (Clock::now() - stoppedAt_ > std::chrono::seconds(10) ||
                     std::all_of(matches_.begin(), matches_.end(),
                                 [](const auto& match) { return match->ended(); }))) {
      // Returns without setting the timer again, and io_.stop() makes run() return even if some
      // connection has not finished closing.
      return io_.stop();
    }
    timer_.expires_after(step);
    timer_.async_wait([this](const boost::system::error_code&) { tick(); });
  }

  std::chrono::seconds seatingTime() const {
    // Whole seconds, with one added for the part the division drops: 1100 rooms at 500 a second
    // give 2 + 1 = 3.
    return std::chrono::seconds(options_.rooms / options_.roomsPerSecond + 1);
  }

  const Options& options_;
  RunCounts& counts_;
  // Declared before the timer, which is constructed on it; the matches use it as well.
  boost::asio::io_context io_;
  boost::asio::steady_timer timer_;
  Tally tally_;
  std::vector<std::unique_ptr<Match>> matches_;
  size_t started_ = 0;
  bool playing_ = false;
  bool stopped_ = false;
  Clock::time_point begun_, playBegun_, stoppedAt_;
};

void report(const Options& options, const Tally& tally, double seconds) {
  // The connections are the bots' own, two to a room; watchers are not in this figure.
  std::printf("rooms %ld seated %ld finished %ld (connections %ld) in %.1f s\n", options.rooms,
              tally.roomsSeated, tally.roomsFinished, 2 * options.rooms, seconds);
  const std::vector<double>& times = tally.revealMilliseconds;
  std::printf("plans %ld reveals %zu\n", tally.plansSent, times.size());
  std::printf("reveal latency ms: p50 %.2f p90 %.2f p99 %.2f max %.2f\n", percentile(times, 0.5),
              percentile(times, 0.9), percentile(times, 0.99), percentile(times, 1.0));
  std::printf("errors %ld\n", tally.errorCount());
  for (const auto& [kind, count] : tally.errors) std::printf("  %ld %s\n", count, kind.c_str());
  std::printf("lost messages %ld\n", tally.lost);
}

// Every connection takes a descriptor: allow as many as the system lets this process.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    // A process may raise its soft limit up to the hard one without privileges. If the call fails
    // the old limit stays and the run goes on.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Runs each process's worker in a child of its own and merges what they tally.
bool runProcesses(const Options& options, const CityChoices& choices, Tally& total) {
  // The counts every process's rooms wait on, in memory the children share.
  void* shared =
      mmap(nullptr, sizeof(RunCounts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  // Built before the first fork, so that every child maps the same counts; ordinary memory would
  // become a private copy in each child.
  RunCounts* counts = new (shared) RunCounts;
  std::vector<std::pair<pid_t, std::FILE*>> children;
  for (int index = 0; index < options.processes; ++index) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    // Output still in the stdio buffers would be copied into the child along with the rest of its
    // memory.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      close(ends[0]);
      Worker worker(options, choices, *counts, index);
      worker.run();
      std::FILE* out = fdopen(ends[1], "w");
      writeTally(worker.tally(), out);
      // Flushes the tally and closes the pipe's last write end, which gives the parent its end of
      // file.
      std::fclose(out);
      // Leaves without the exit handlers and static destructors inherited from the parent.
      _exit(0);
    }
    // Closed before the next fork, so that no later child inherits this write end; while a copy
    // stayed open the parent would see no end of file.
    close(ends[1]);
    children.emplace_back(child, fdopen(ends[0], "r"));
  }
  bool whole = true;
  for (auto [child, in] : children) {
    // Read before waiting: a child whose tally fills the pipe blocks until someone reads, so
    // waiting for it first could hang both. Children later in the list simply wait their turn.
    readTally(total, in);
    std::fclose(in);
    int status = 0;
    // A child that was killed or left with another status may have sent only part of its tally, so
    // this is counted as an error and shows in the exit code.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      total.error("a process of bots failed");
      whole = false;
    }
  }
  munmap(shared, sizeof(RunCounts));
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << "skarnfeld_bots: " << failure.what() << "\n" << usage;
    return 2;
  }
  CityChoices choices;
  try {
    // Read once before the fork; the children use their inherited copies.
    choices = readCityChoices(options.data);
  } catch (const std::exception& failure) {
    std::cerr << "skarnfeld_bots: " << failure.what() << "\n";
    return 2;
  }
  // Done in the parent because children inherit the limit across fork.
  raiseDescriptorLimit();
  const Clock::time_point begun = Clock::now();
  Tally total;
  if (!runProcesses(options, choices, total)) std::cerr << "skarnfeld_bots: a process failed\n";
  report(options, total, std::chrono::duration<double>(Clock::now() - begun).count());
  return total.errorCount() == 0 && total.lost == 0 ? 0 : 1;
}
