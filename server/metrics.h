#pragma once
// What the server counts for GET /metrics, in Prometheus's text format: rooms by phase,
// connections, messages by type, refusals by code, limits hit, and the reveal's, the
// store's and Redis's times as histograms. One server a process, so one set of counts a
// process; everything runs on the server's one thread.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Counts of observations no greater than each bound, in seconds, with their sum.
class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds);
  void observe(double seconds);
  void observe(std::chrono::steady_clock::duration taken);
  // The histogram's lines under `name`, its bucket lines cumulative and ending at +Inf.
  std::string text(const std::string& name) const;

 private:
  std::vector<double> bounds_;
  std::vector<unsigned long long> counts_;  // one a bound, then those above every bound
  double sum_ = 0;
  unsigned long long total_ = 0;
};

class Metrics {
 public:
  Metrics();

  void connectionOpened(std::string_view kind) { ++connections_[std::string(kind)]; }
  void connectionClosed(std::string_view kind) { --connections_[std::string(kind)]; }
  void messageReceived(std::string_view type) { ++messages_[std::string(type)]; }
  using Clock = std::chrono::steady_clock;

  // Refusals and limits hit are logged as well: the first of each code or limit at once,
  // then at most one line every 10 seconds, with how many came since the last line.
  void refused(std::string_view code, Clock::time_point now = Clock::now());
  // A WebSocket connection opened, or lost ("lost: end of stream"), logged as refusals are.
  void connection(std::string_view event, Clock::time_point now = Clock::now());
  void limitHit(std::string_view limit, Clock::time_point now = Clock::now());
  // The lines of refusals and limits hit that have waited 10 seconds; called every second.
  void logWaiting(Clock::time_point now = Clock::now());
  // From a round's last plan received to its reveals sent.
  void revealTook(std::chrono::steady_clock::duration taken) { reveal_.observe(taken); }
  // One room written to the store, from asking to its confirmation.
  void storeWriteTook(std::chrono::steady_clock::duration taken) { storeWrite_.observe(taken); }
  // One Redis request, from sending to its reply; the Redis link calls it.
  void redisRoundTrip(std::chrono::steady_clock::duration taken) { redis_.observe(taken); }

  // The rooms held, counted by phase when asked; set while a hall serves.
  std::function<std::map<std::string, size_t>()> rooms;
  // Whether the Redis metrics are shown: only where the rooms are kept in Redis.
  bool usesRedis = false;

  // Every metric in the text exposition format.
  std::string text() const;

 private:
  std::map<std::string, long long> connections_;
  // The log lines of one code or limit: when the last was written (never, at first), and
  // how many came since.
  struct Logged {
    bool warning = false;
    bool written = false;
    Clock::time_point last{};
    unsigned long long since = 0;
  };
  void note(const std::string& what, bool warning, Clock::time_point now);
  static void write(const std::string& what, Logged& logged, Clock::time_point now);

  std::map<std::string, unsigned long long> messages_, refusals_, limits_;
  std::map<std::string, Logged> logged_;  // by what the line says
  Histogram reveal_, storeWrite_, redis_;
};

Metrics& serverMetrics();

// Counts one open connection of its kind for as long as it lives.
class CountedConnection {
 public:
  explicit CountedConnection(const char* kind) : kind_(kind) {
    serverMetrics().connectionOpened(kind_);
  }
  ~CountedConnection() { serverMetrics().connectionClosed(kind_); }
  CountedConnection(const CountedConnection&) = delete;
  CountedConnection& operator=(const CountedConnection&) = delete;

 private:
  const char* kind_;
};
