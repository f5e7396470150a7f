// GET /healthz and GET /metrics of a server keeping its rooms in a real redis-server: ready
// only while Redis answers, and every reply from Redis counted with its round trip.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "tests/server/http_client.h"
#include "tests/server/redis_process.h"
#include "tests/server/server_process.h"
#include "tests/server/test_client.h"

namespace {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

// The Redis round trips the server has counted so far; -1 when the metric is missing.
double roundTrips(unsigned short port) {
  const std::string text = httpRequest(port, http::verb::get, "/metrics").body();
  std::smatch match;
  static const std::regex count(R"((?:^|\n)skarnfeld_redis_round_trip_seconds_count (\S+)\n)");
  return std::regex_search(text, match, count) ? std::stod(match[1]) : -1;
}

TEST(RedisWatch, TheServerIsReadyOnlyWhileRedisAnswersAndCountsItsRoundTrips) {
  struct Outage {
    const char* name;
    void (RedisProcess::*begin)();
  };
  const Outage outages[] = {{"stopped", &RedisProcess::kill}, {"held still", &RedisProcess::hold}};
  for (const Outage& outage : outages) {
    SCOPED_TRACE(outage.name);
    RedisProcess redis;
    ServerProcess server({"--redis", redis.address(), "--instance", "solo"});
    const double atStart = roundTrips(server.port());
    EXPECT_GE(atStart, 2) << "the lease and the instance's rooms, asked for at start";
    const HttpResponse ready = httpRequest(server.port(), http::verb::get, "/healthz");
    EXPECT_EQ(ready.result(), http::status::ok) << ready.body();
    EXPECT_EQ(ready.body(), "ok\n");
    TestClient player(server.port());
    player.send(protocol::Create{});
    player.expect<protocol::Seated>();
    EXPECT_GE(roundTrips(server.port()), atStart + 3) << "the health's PING, the claim, the save";

    (redis.*outage.begin)();
    const HttpResponse down = httpRequest(server.port(), http::verb::get, "/healthz");
    EXPECT_EQ(down.result(), http::status::service_unavailable);
    EXPECT_NE(down.body().find("redis: "), std::string::npos) << down.body();

    // Ready again by itself once Redis is back and the link has connected again.
    redis.restart();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    http::status status = http::status::service_unavailable;
    while (status != http::status::ok && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      status = httpRequest(server.port(), http::verb::get, "/healthz").result();
    }
    EXPECT_EQ(status, http::status::ok);
  }
}

}  // namespace
