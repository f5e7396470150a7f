// GET /healthz: the checks of the parts the server needs, and the real server's answer
// while its store answers and once it does not.
#include "server/health.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/server_process.h"

namespace {

namespace http = boost::beast::http;
using namespace std::chrono_literals;

// How a check behaves in one case.
enum class Behaviour { well, ill, later, never, throws, twice };

// The check at index k is registered as "part" and k, so an expected problem reads "part1: disk
// full" when the second check fails with that text.
struct HealthCase {
  const char* name;
  std::vector<Behaviour> checks;
  std::vector<std::string> problems;
};

const HealthCase healthCases[] = {
    {"no checks", {}, {}},
    {"all well", {Behaviour::well, Behaviour::later}, {}},
    {"one ill", {Behaviour::well, Behaviour::ill}, {"part1: disk full"}},
    {"one silent", {Behaviour::never, Behaviour::well}, {"part0: no answer in time"}},
    {"one throws", {Behaviour::throws}, {"part0: cannot read"}},
    {"ill, then well again, counts once",
     {Behaviour::twice, Behaviour::well},
     {"part0: disk full"}},
    {"ill later", {Behaviour::later, Behaviour::ill}, {"part1: disk full"}},
};

// Runs each case on its own io_context and Health, so that no check or timer carries over to the
// next case.
TEST(Health, EveryCheckAnswersOrIsAProblem) {
  for (const HealthCase& c : healthCases) {
    boost::asio::io_context io;
    Health health;
    for (size_t k = 0; k < c.checks.size(); ++k) {
      const Behaviour behaviour = c.checks[k];
      // The behaviour is captured by value because it is a local of the loop body, gone by the
      // time the check is called. The io_context outlives the checks and is taken by reference.
      health.add("part" + std::to_string(k), [&io, behaviour](const Health::Answer& answer) {
        switch (behaviour) {
          case Behaviour::well:
            return answer(std::nullopt);
          case Behaviour::ill:
            return answer("disk full");
          case Behaviour::later:
            // Copies the answer into the posted handler, which runs only inside io.run(), after
            // this check has returned.
            return boost::asio::post(io, [answer] { answer(std::nullopt); });
          case Behaviour::never:
            return;
          case Behaviour::throws:
            throw std::runtime_error("cannot read");
          case Behaviour::twice:
            answer("disk full");
            // The second answer must neither clear the problem already given nor stand in for the
            // other check's answer.
            return answer(std::nullopt);
        }
      });
    }
    std::optional<std::vector<std::string>> found;
    // Stays unset until the callback runs, which tells a callback never made from one that found
    // no problems, and lets a second call be noticed.
    health.check(io.get_executor(), 200ms, [&](std::vector<std::string> problems) {
      EXPECT_FALSE(found) << c.name << ": answered twice";
      found = std::move(problems);
    });
    // Returns once no work is left. A check that never answers is settled by the 200 ms limit, so
    // its case takes about that long.
    io.run();
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(*found, c.problems) << c.name;
  }
}

// Were both "store" checks kept, "gone" would be among the problems; were "redis" still there,
// "down" would be. An empty list shows that the second "store" check alone was asked.
TEST(Health, ACheckAddedAgainUnderItsNameReplacesTheFirst) {
  boost::asio::io_context io;
  Health health;
  health.add("store", [](const Health::Answer& answer) { answer("gone"); });
  health.add("store", [](const Health::Answer& answer) { answer(std::nullopt); });
  health.add("redis", [](const Health::Answer& answer) { answer("down"); });
  health.remove("redis");
  // Filled beforehand, so that an empty list at the end also proves the callback was called.
  std::vector<std::string> found{"not called"};
  health.check(io.get_executor(), 200ms,
               [&](std::vector<std::string> problems) { found = problems; });
  io.run();
  EXPECT_TRUE(found.empty());
}

TEST(Health, TheServerIsReadyWhileItsStoreAnswers) {
  ServerProcess server;
  const HttpResponse ready = httpRequest(server.port(), http::verb::get, "/healthz");
  EXPECT_EQ(ready.result(), http::status::ok);
  EXPECT_EQ(ready.body(), "ok\n");
  EXPECT_EQ(ready[http::field::cache_control], "no-store");
  EXPECT_EQ(httpRequest(server.port(), http::verb::head, "/healthz").result(), http::status::ok);

  // The rooms' table gone from under the server: its store no longer answers.
  sqlite3* database = nullptr;
  // A second connection to the database file the running server uses. The drop takes effect for
  // the server's own connection too, without a restart.
  ASSERT_EQ(sqlite3_open(server.store().c_str(), &database), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(database, "DROP TABLE rooms", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(database);
  const HttpResponse down = httpRequest(server.port(), http::verb::get, "/healthz");
  EXPECT_EQ(down.result(), http::status::service_unavailable);
  // The body names the failing part, then carries SQLite's own error text.
  EXPECT_NE(down.body().find("store: "), std::string::npos) << down.body();
  EXPECT_NE(down.body().find("no such table"), std::string::npos) << down.body();
}

// A HEAD answer says the GET's length but sends no body, which would be read as the next
// answer on the connection.
TEST(Health, HeadAnswersOfTheServersOwnPagesHaveNoBody) {
  // The pair comes from one connection, HEAD first, so a stray body after the HEAD's headers would
  // spoil the GET read next.
  ServerProcess server;
  for (const char* target : {"/healthz", "/metrics"}) {
    const auto [head, get] = headThenGet(server.port(), target);
    EXPECT_EQ(head.result(), http::status::ok) << target;
    EXPECT_EQ(get.result(), http::status::ok) << target;
    EXPECT_FALSE(get.body().empty()) << target;
    // The HEAD must describe the same content as the GET, though it carries none of it.
    EXPECT_EQ(get[http::field::content_type], head[http::field::content_type]) << target;
  }
}

}  // namespace
