// GET /metrics: the real server scraped over HTTP, its text read as Prometheus reads it,
// and the counts that a war, a refusal and a limit must move.
#include "server/metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/server/http_client.h"
#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

namespace http = boost::beast::http;
using namespace protocol;

// One scrape: each metric's type, and each sample's value by its name and labels as written.
struct Scrape {
  std::map<std::string, std::string> types;
  std::map<std::string, double> samples;
  double operator[](const std::string& sample) const {
    const auto found = samples.find(sample);
    return found == samples.end() ? 0 : found->second;
  }
};

// The metric a sample line belongs to: a histogram's series end in _bucket, _sum, _count.
std::string metricOf(const std::string& name, const Scrape& scrape) {
  for (const char* suffix : {"_bucket", "_sum", "_count"}) {
    const std::string tail = suffix;
    if (name.size() > tail.size() && name.ends_with(tail)) {
      const std::string base = name.substr(0, name.size() - tail.size());
      const auto type = scrape.types.find(base);
      if (type != scrape.types.end() && type->second == "histogram") return base;
    }
  }
  return name;
}

// Reads the text exposition format; fails the test on any line of another shape and on a
// sample whose metric has no type line before it.
Scrape parse(const std::string& text) {
  static const std::regex typeLine(
      R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram))");
  static const std::regex helpLine(R"(# HELP [a-zA-Z_:][a-zA-Z0-9_:]* \S.*)");
  static const std::regex sampleLine(
      R"(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*"(,[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*")*\})? (\S+))");
  Scrape scrape;
  std::istringstream lines(text);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, typeLine)) {
      EXPECT_FALSE(scrape.types.count(match[1])) << "a second type for " << match[1];
      scrape.types[match[1]] = match[2];
    } else if (std::regex_match(line, match, sampleLine)) {
      const std::string name = match[1];
      EXPECT_TRUE(scrape.types.count(metricOf(name, scrape))) << "no type line for " << line;
      const std::string sample = name + std::string(match[2]);
      EXPECT_FALSE(scrape.samples.count(sample)) << "a second sample " << sample;
      scrape.samples[sample] = std::stod(match[4]);
    } else {
      EXPECT_TRUE(std::regex_match(line, helpLine)) << "not the text format: " << line;
    }
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  return scrape;
}

// A histogram's buckets count up, bound after bound, to its +Inf bucket, which is its count.
void expectWholeHistogram(const Scrape& scrape, const std::string& name) {
  const std::string prefix = name + "_bucket{le=\"";
  std::map<double, double> buckets;  // by bound, which the samples' text order is not
  for (const auto& [sample, value] : scrape.samples) {
    if (sample.starts_with(prefix)) buckets[std::stod(sample.substr(prefix.size()))] = value;
  }
  ASSERT_FALSE(buckets.empty()) << name;
  EXPECT_TRUE(std::isinf(buckets.rbegin()->first)) << name << " has no +Inf bucket";
  double below = 0;
  for (const auto& [bound, count] : buckets) {
    EXPECT_GE(count, below) << name << " le=" << bound;
    below = count;
  }
  EXPECT_EQ(below, scrape[name + "_count"]) << name;
}

Scrape scrape(unsigned short port) {
  const HttpResponse response = httpRequest(port, http::verb::get, "/metrics");
  EXPECT_EQ(response.result(), http::status::ok);
  EXPECT_EQ(response[http::field::content_type], "text/plain; version=0.0.4; charset=utf-8");
  EXPECT_EQ(response[http::field::cache_control], "no-store");
  return parse(response.body());
}

TEST(Metrics, AHistogramCountsEachObservationInTheFirstBucketThatHoldsIt) {
  Histogram histogram({0.001, 0.01});
  for (const double seconds : {0.0005, 0.001, 0.003, 5.0}) histogram.observe(seconds);
  const Scrape read = parse("# TYPE t histogram\n" + histogram.text("t"));
  EXPECT_EQ(read["t_bucket{le=\"0.001\"}"], 2);  // a bound holds what equals it
  EXPECT_EQ(read["t_bucket{le=\"0.01\"}"], 3);
  EXPECT_EQ(read["t_bucket{le=\"+Inf\"}"], 4);
  EXPECT_EQ(read["t_count"], 4);
  EXPECT_NEAR(read["t_sum"], 0.0005 + 0.001 + 0.003 + 5.0, 1e-9);
}

// The lines of refusals and limits hit: the first at once, then the count once every 10
// seconds at most, a quiet code's last count written when its 10 seconds are over.
TEST(Metrics, RefusalsAndLimitsAreLoggedWithoutFloodingTheLog) {
  using namespace std::chrono_literals;
  Metrics metrics;
  const Metrics::Clock::time_point start{std::chrono::hours(1)};
  struct Step {
    std::chrono::milliseconds at;
    const char* refusal;  // nullptr: a flood limit hit; "": only the second's check
    std::vector<std::string> lines;
  };
  const Step steps[] = {
      {0ms, "no_room", {"info refused with no_room"}},
      {100ms, "no_room", {}},
      {200ms, nullptr, {"warning limit hit: flood"}},
      {300ms, "bad_json", {"info refused with bad_json"}},
      {5s, "no_room", {}},
      {9'900ms, "", {}},
      {10s, "", {"info refused with no_room, 2 times in the last 10 s"}},
      {11s, "no_room", {}},
      {12s, "", {}},
      {20s, "", {"info refused with no_room, 1 time in the last 10 s"}},
      {25s, nullptr, {"warning limit hit: flood, 1 time in the last 24 s"}},
      {40s, "", {}},  // nothing came since
      {41s, "no_room", {"info refused with no_room, 1 time in the last 21 s"}},
  };
  for (const Step& step : steps) {
    const auto now = start + step.at;
    testing::internal::CaptureStderr();
    if (!step.refusal) {
      metrics.limitHit("flood", now);
    } else if (*step.refusal) {
      metrics.refused(step.refusal, now);
    }
    metrics.logWaiting(now);
    std::istringstream written(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    std::string line;
    // "2026-05-01T09:30:00.125Z info ...": the time is the log's, the rest is the line's.
    while (std::getline(written, line)) lines.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(lines, step.lines) << "at " << step.at.count() << " ms";
  }
  const Scrape read = parse(metrics.text());
  EXPECT_EQ(read["skarnfeld_refusals_total{code=\"no_room\"}"], 5);
  EXPECT_EQ(read["skarnfeld_limits_hit_total{limit=\"flood\"}"], 2);
}

TEST(Metrics, AConnectionOpenedAndOneLostAreLogged) {
  ServerProcess server;
  {
    TestClient player(server.port());
    player.send(protocol::Create{});
    player.expect<protocol::Seated>();
  }  // gone without a closing handshake
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto logged = [&](const std::string& line) {
    return server.errors().find(line) != std::string::npos;
  };
  while (!(logged(" info connection opened\n") && logged(" info connection lost: ")) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(logged(" info connection opened\n")) << server.errors();
  EXPECT_TRUE(logged(" info connection lost: ")) << server.errors();
}

struct Moved {
  const char* sample;
  double by;
};

// What one war of one round ended at once, one unreadable message, one out-of-turn answer
// and one connection over its address's limit must add to the counts.
const Moved movedCases[] = {
    {"skarnfeld_messages_received_total{type=\"create\"}", 1},
    {"skarnfeld_messages_received_total{type=\"join\"}", 1},
    {"skarnfeld_messages_received_total{type=\"plan\"}", 2},
    {"skarnfeld_messages_received_total{type=\"answer\"}", 2},
    {"skarnfeld_messages_received_total{type=\"invalid\"}", 1},
    {"skarnfeld_refusals_total{code=\"bad_json\"}", 1},
    {"skarnfeld_refusals_total{code=\"out_of_turn\"}", 1},
    {"skarnfeld_limits_hit_total{limit=\"per_address_connections\"}", 1},
    {"skarnfeld_reveal_seconds_count", 1},
    {"skarnfeld_store_write_seconds_count", 5},  // the room made, joined, two plans, the end
    {"skarnfeld_rooms{phase=\"over\"}", 1},
    {"skarnfeld_connections{kind=\"websocket\"}", 5},  // the pair and the address's three
};

TEST(Metrics, TheServersCountsMoveWithAWarARefusalAndALimit) {
  ServerProcess server({"--per-address", "3"});
  const Scrape before = scrape(server.port());
  for (const char* name : {"skarnfeld_rooms", "skarnfeld_connections"}) {
    EXPECT_EQ(before.types.at(name), "gauge") << name;
  }
  for (const char* name : {"skarnfeld_messages_received_total", "skarnfeld_refusals_total",
                           "skarnfeld_limits_hit_total"}) {
    EXPECT_EQ(before.types.at(name), "counter") << name;
  }
  for (const char* name : {"skarnfeld_reveal_seconds", "skarnfeld_store_write_seconds"}) {
    EXPECT_EQ(before.types.at(name), "histogram") << name;
  }
  EXPECT_FALSE(before.types.count("skarnfeld_redis_round_trip_seconds")) << "no Redis here";
  EXPECT_EQ(before["skarnfeld_connections{kind=\"http\"}"], 1) << "the scrape itself";
  for (const char* phase : {"unjoined", "planning", "answering", "over"}) {
    const std::string sample = "skarnfeld_rooms{phase=\"" + std::string(phase) + "\"}";
    EXPECT_TRUE(before.samples.count(sample)) << sample << " shown while 0";
  }

  SeatedPair pair(server.port());
  const PlanBody nato = screenPlan(1, {}, 0), wto = screenPlan(2, {}, 1);
  pair.nato->send(Plan{1, 1, nato});
  pair.nato->expect<PlanAccepted>();
  pair.wto->expect<OpponentPlanned>();
  pair.wto->send(Plan{1, 1, wto});
  pair.wto->expect<PlanAccepted>();
  pair.nato->expect<OpponentPlanned>();
  pair.nato->expect<Reveal>();
  pair.wto->expect<Reveal>();
  pair.wto->send(Answer{1, 1, Reply::end});
  pair.wto->expect<Decision>();
  pair.nato->expect<Decision>();
  pair.nato->send(Answer{1, 1, Reply::yes});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn);
  pair.wto->sendText("{");
  EXPECT_EQ(pair.wto->expectError(), ErrorCode::badJson);
  std::vector<std::unique_ptr<TestClient>> crowd;
  for (int k = 0; k < 3; ++k)
    crowd.push_back(std::make_unique<TestClient>(server.port(), "127.0.0.2"));
  EXPECT_ANY_THROW(TestClient(server.port(), "127.0.0.2"));

  const Scrape after = scrape(server.port());
  for (const Moved& moved : movedCases) {
    EXPECT_EQ(after[moved.sample] - before[moved.sample], moved.by) << moved.sample;
  }
  for (const char* name : {"skarnfeld_reveal_seconds", "skarnfeld_store_write_seconds"}) {
    expectWholeHistogram(before, name);
    expectWholeHistogram(after, name);
    EXPECT_GT(after[std::string(name) + "_sum"], 0) << name;
  }
  EXPECT_EQ(httpRequest(server.port(), http::verb::head, "/metrics").result(), http::status::ok);

  // The address's connections closed, the gauge falls back to the pair's two.
  crowd.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  double open = 0;
  while ((open = scrape(server.port())["skarnfeld_connections{kind=\"websocket\"}"]) != 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(open, 2);
}

}  // namespace
