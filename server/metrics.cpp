/*
 * Keeps the server's counts and timings, renders them as text for a scrape, and logs refusals,
 * connection events and limits hit without flooding the log. Counting and logging are separate: a
 * count goes up on every event, while note() decides whether a line is written now or left for
 * logWaiting(). Both end in write(), which starts the next waiting period. The counts have no
 * lock, so calls have to stay on one thread.
 */
#include "server/metrics.h"

#include <algorithm>
#include <cstdio>

#include "server/log.h"

namespace {

// Nine significant digits without trailing zeros, so that bounds read as they were given: 0.00025,
// 1, 2.5.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void header(std::string& out, const std::string& name, const char* type, const char* help) {
  out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// One line a label value; the values are the server's own names, which need no escaping.
template <class Count>
void family(std::string& out, const std::string& name, const char* type, const char* help,
            const char* label, const std::map<std::string, Count>& counts) {
  // The header is written even when there are no counts yet, so the metric is still announced.
  header(out, name, type, help);
  for (const auto& [value, count] : counts) {
    out += name + "{" + label + "=\"" + value + "\"} " + std::to_string(count) + "\n";
  }
}

}  // namespace

// One count more than there are bounds, for values above the last. The bounds must ascend, as
// observe() searches them by halves.
Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), counts_(bounds_.size() + 1, 0) {}

void Histogram::observe(double seconds) {
  // Finds the first bound not below the value, so a value equal to a bound belongs to it: with
  // bounds 0.001, 0.0025 and 0.005, 0.0025 goes to index 1 and 0.007 to index 3, the extra count.
  const auto bucket = std::lower_bound(bounds_.begin(), bounds_.end(), seconds) - bounds_.begin();
  ++counts_[static_cast<size_t>(bucket)];
  sum_ += seconds;
  ++total_;
}

void Histogram::observe(std::chrono::steady_clock::duration taken) {
  observe(std::chrono::duration<double>(taken).count());
}

std::string Histogram::text(const std::string& name) const {
  std::string out;
  unsigned long long below = 0;
  for (size_t k = 0; k < bounds_.size(); ++k) {
    // Stored counts are separate for each bucket and are summed only here: 2, 0 and 3 are shown as
    // 2, 2 and 5. The +Inf line uses total_, which includes the values above every bound.
    below += counts_[k];
    out += name + "_bucket{le=\"" + number(bounds_[k]) + "\"} " + std::to_string(below) + "\n";
  }
  out += name + "_bucket{le=\"+Inf\"} " + std::to_string(total_) + "\n";
  out += name + "_sum " + number(sum_) + "\n";
  out += name + "_count " + std::to_string(total_) + "\n";
  return out;
}

Metrics::Metrics()
    : reveal_({0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5}),
      storeWrite_({0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1}),
      redis_({0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1}) {}

namespace {

constexpr auto logEvery = std::chrono::seconds(10);

}  // namespace

void Metrics::refused(std::string_view code, Clock::time_point now) {
  const std::string name(code);
  ++refusals_[name];
  note("refused with " + name, false, now);
}

// Only logs; the number of open connections is kept by connectionOpened() and connectionClosed().
void Metrics::connection(std::string_view event, Clock::time_point now) {
  note("connection " + std::string(event), false, now);
}

void Metrics::limitHit(std::string_view limit, Clock::time_point now) {
  const std::string name(limit);
  ++limits_[name];
  note("limit hit: " + name, true, now);
}

void Metrics::note(const std::string& what, bool warning, Clock::time_point now) {
  // Keyed by the full wording, so each code, event or limit has its own waiting period.
  Logged& logged = logged_[what];
  logged.warning = warning;
  ++logged.since;
  // Events at 0, 3 and 8 s: the first is written at once, the other two wait, and logWaiting()
  // reports them at about 10 s as "2 times in the last 10 s".
  if (!logged.written || now - logged.last >= logEvery) write(what, logged, now);
}

void Metrics::logWaiting(Clock::time_point now) {
  for (auto& [what, logged] : logged_) {
    // Entries with nothing new are skipped, so a quiet code writes no lines.
    if (logged.since > 0 && now - logged.last >= logEvery) write(what, logged, now);
  }
}

void Metrics::write(const std::string& what, Logged& logged, Clock::time_point now) {
  std::string line = what;
  // The first line of its kind stands alone, having no earlier line to count from.
  if (logged.written) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - logged.last);
    line += ", " + std::to_string(logged.since) + (logged.since == 1 ? " time" : " times") +
            " in the last " + std::to_string(seconds.count()) + " s";
  }
  logLine(logged.warning ? LogLevel::warning : LogLevel::info, line);
  logged.written = true;
  logged.last = now;
  // The count starts again from this line, so no event is reported twice.
  logged.since = 0;
}

std::string Metrics::text() const {
  std::string out;
  // Calling an empty std::function would throw, so until `rooms` is set the family is shown
  // without values.
  family(out, "skarnfeld_rooms", "gauge", "Rooms held, by the phase of their war.", "phase",
         rooms ? rooms() : std::map<std::string, size_t>{});
  family(out, "skarnfeld_connections", "gauge",
         "Open connections: HTTP ones not yet upgraded, and WebSocket ones.", "kind", connections_);
  family(out, "skarnfeld_messages_received_total", "counter",
         "Messages received from players, by type (invalid: one that could not be read).", "type",
         messages_);
  family(out, "skarnfeld_refusals_total", "counter", "Error messages sent to players, by code.",
         "code", refusals_);
  family(out, "skarnfeld_limits_hit_total", "counter",
         "Requests refused or connections ended by one of the server's limits, by limit.", "limit",
         limits_);
  header(out, "skarnfeld_reveal_seconds", "histogram",
         "Time from a round's last plan received to its reveals sent.");
  out += reveal_.text("skarnfeld_reveal_seconds");
  header(out, "skarnfeld_store_write_seconds", "histogram", "Time to write one room to the store.");
  out += storeWrite_.text("skarnfeld_store_write_seconds");
  if (usesRedis) {
    header(out, "skarnfeld_redis_round_trip_seconds", "histogram",
           "Time from a Redis request sent to its reply; the count is the round trips made.");
    out += redis_.text("skarnfeld_redis_round_trip_seconds");
  }
  return out;
}

Metrics& serverMetrics() {
  // Built on the first call and the same object from then on.
  static Metrics metrics;
  return metrics;
}
