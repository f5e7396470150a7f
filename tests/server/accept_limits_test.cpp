// What the real server does with connections before it reads them: an address over its
// share is closed as it is accepted, and accepting pauses before the process runs out of
// descriptors, then resumes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

// A bare TCP connection from an address of the loopback range, which sends what it is
// told and nothing more: no request, or half of one.
class BareConnection {
 public:
  BareConnection(unsigned short port, const char* from) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{}, server{};
    local.sin_family = server.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(from);
    server.sin_addr.s_addr = inet_addr("127.0.0.1");
    server.sin_port = htons(port);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
      throw std::runtime_error("cannot connect from " + std::string(from));
    }
  }
  BareConnection(BareConnection&& other) noexcept : socket_(std::exchange(other.socket_, -1)) {}
  BareConnection& operator=(BareConnection&&) = delete;
  ~BareConnection() {
    if (socket_ >= 0) close(socket_);
  }

  void send(const std::string& text) {
    ASSERT_EQ(::send(socket_, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  }

  // Whether the server ends the connection (its end, or a reset) within the wait; what
  // it sent before is kept in `said`.
  bool closedWithin(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{socket_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char chunk[512];
      const ssize_t got = recv(socket_, chunk, sizeof chunk, 0);
      if (got <= 0) return true;
      said.append(chunk, static_cast<size_t>(got));
    }
    return false;
  }

  std::string said;

 private:
  int socket_;
};

// Waits, with a generous deadline, until the server has written a line containing `text`
// on its standard error.
bool logged(const ServerProcess& server, const std::string& text) {
  for (const auto deadline = std::chrono::steady_clock::now() + 60s;
       server.errors().find(text) == std::string::npos;) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(AcceptLimits, AConnectionOverItsAddressesShareIsClosedAsItIsAcceptedBeforeItsRequest) {
  ServerProcess server({"--per-address", "2"});
  TestClient first(server.port()), second(server.port());
  struct Case {
    const char* name;
    std::string sent;
    bool answerKept;  // nothing of it unread at the server, so its close is not a reset
  };
  const std::vector<Case> cases = {
      {"nothing sent", "", true},
      {"half a request", "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n", false},
  };
  for (const Case& c : cases) {
    BareConnection over(server.port(), "127.0.0.1");
    over.send(c.sent);
    // The request's own deadline is 10 seconds: closed long before it.
    EXPECT_TRUE(over.closedWithin(5s)) << c.name;
    if (c.answerKept) {
      EXPECT_EQ(over.said.substr(0, over.said.find("\r\n")), "HTTP/1.1 429 Too Many Requests")
          << c.name;
      EXPECT_NE(over.said.find("\r\n\r\nToo many connections from this address.\n"),
                std::string::npos)
          << c.name;
    }
  }
  TestClient elsewhere(server.port(), "127.0.0.2");
  elsewhere.send(Create{});
  EXPECT_EQ(elsewhere.expect<Seated>().seat, 1) << "another address connects as before";
  first.send(Create{});
  EXPECT_EQ(first.expect<Seated>().seat, 1) << "the connections within the share play on";
}

TEST(AcceptLimits, AcceptingPausesBeforeTheDescriptorLimitAndResumesWhenConnectionsClose) {
  constexpr unsigned descriptors = 64;
  ServerProcess server({"--per-address", "0"}, {}, descriptors);
  SeatedPair pair(server.port());
  std::vector<BareConnection> crowd;
  for (unsigned k = 0; k < descriptors; ++k) crowd.emplace_back(server.port(), "127.0.0.3");
  ASSERT_TRUE(logged(server, "accepting paused: ")) << server.errors();

  // Seated players play on with the descriptors kept for them.
  pair.nato->send(Plan{1, 1, screenPlan(1, {}, 0)});
  pair.nato->expect<PlanAccepted>();
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));

  crowd.clear();
  ASSERT_TRUE(logged(server, "accepting resumed: ")) << server.errors();
  TestClient newcomer(server.port());
  newcomer.send(Create{});
  EXPECT_EQ(newcomer.expect<Seated>().seat, 1);
  EXPECT_EQ(server.errors().find("Too many open files"), std::string::npos) << server.errors();
}

}  // namespace
