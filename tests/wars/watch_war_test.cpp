// A network war between two skarnfeld-headless processes watched by two more through the
// real skarnfeld-server on 127.0.0.1 and a free port: one watching from the start, one
// coming in the middle of the second round. Each watcher fights the strikes it sees as
// the players' machines fight them, and ends with the server's totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "protocol/codec.h"
#include "tests/server/server_process.h"
#include "tests/support/game_folder.h"
#include "tests/wars/headless_client.h"
#include "tests/wars/network_scripts.h"
#include "tests/wars/war_totals.h"

namespace {

namespace fs = std::filesystem;
using namespace network_scripts;

// The "Totals NATO N WTO N neutral N" line a watching run ends with, as three numbers.
std::vector<long long> printedTotals(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string totals, nato, wto, neutral;
    long long dead[3];
    if (words >> totals >> nato >> dead[0] >> wto >> dead[1] >> neutral >> dead[2] &&
        totals == "Totals") {
      return {dead[0], dead[1], dead[2]};
    }
  }
  return {};
}

TEST(WatchedWar, WatchersFromTheStartAndFromTheSecondRoundFightTheSameStrikes) {
  ServerProcess server;
  GameFolder scratch{GameFolder::empty};
  for (const char* name : {"nato", "wto", "early", "late"})
    prepareGameFolder(scratch.path() / name);
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
  const auto setup = [&](const char* name, std::vector<std::string> seat) {
    return HeadlessClient::Setup{scratch.path() / name, url, std::move(seat)};
  };

  HeadlessClient nato(
      setup("nato", {"--host"}),
      toTheWar + plan(1) + strike("first") + yesAtQuestion + plan(1, 2) + strike("second") + quit,
      "war");
  const std::string code = nato.roomCode();
  ASSERT_FALSE(code.empty()) << nato.file("stderr.txt");
  HeadlessClient early(setup("early", {"--watch", code}), strike("first") + strike("second"),
                       "watch");
  ASSERT_TRUE(early.logShows("received {\"v\":1,\"type\":\"watching\""))
      << early.file("stderr.txt");
  // The WTO's machine goes down at the second round's planning, once NATO's plan is in;
  // the second watcher comes in then, and the WTO's machine comes back to plan.
  HeadlessClient wtoFirst(setup("wto", {"--join", code}),
                          toTheWar + plan(2) + strike("first") + yesAtQuestion +
                              "expect Enter cities to launch from\nexpect Nothing more\n",
                          "first");
  ASSERT_TRUE(
      nato.logShows("received {\"v\":1,\"type\":\"plan_accepted\",\"war\":1,\"round\":2}", 120))
      << nato.file("stderr.txt");
  ASSERT_TRUE(wtoFirst.logShows("\"second_strike\":true", 60));
  wtoFirst.kill();
  HeadlessClient late(setup("late", {"--watch", code}), strike("second"), "watch");
  ASSERT_TRUE(late.logShows("received {\"v\":1,\"type\":\"watching\"")) << late.file("stderr.txt");
  HeadlessClient wto(setup("wto", {"--join", code}),
                     toTheWar + plan(2, 2) + strike("second") + quit, "again");

  const std::string told = late.file("link.log");
  const size_t at = told.find("received ");
  ASSERT_NE(at, std::string::npos);
  const auto watching =
      protocol::decodeServerMessage(told.substr(at + 9, told.find('\n', at) - at - 9));
  ASSERT_TRUE(watching.message && std::holds_alternative<protocol::Watching>(*watching.message))
      << told;
  const auto& account = std::get<protocol::Watching>(*watching.message);
  EXPECT_EQ(account.round, 2);
  EXPECT_EQ(account.phase, protocol::Phase::planning);
  EXPECT_EQ(account.reveals.size(), 1u) << "the first strike, to rebuild the world from";

  for (HeadlessClient* run : {&nato, &wto, &early, &late}) {
    EXPECT_EQ(run->finish(120), 0) << run->file("stderr.txt");
  }
  const std::string natoSecond = nato.file("second.txt");
  ASSERT_FALSE(natoSecond.empty());
  EXPECT_EQ(wto.file("second.txt"), natoSecond);
  EXPECT_EQ(wtoFirst.file("first.txt"), nato.file("first.txt"));
  EXPECT_EQ(early.file("first.txt"), nato.file("first.txt")) << "the same hits, times and totals";
  EXPECT_EQ(early.file("second.txt"), natoSecond);
  EXPECT_EQ(late.file("second.txt"), natoSecond) << "the strike of the round it came into";

  const std::vector<long long> shown = shownTotals(natoSecond);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(revealedTotals(nato.file("link.log"))[2], shown) << "the server's, as NATO got them";
  for (const HeadlessClient* watcher : {&early, &late}) {
    EXPECT_EQ(printedTotals(watcher->file("stdout.txt")), shown);
    const std::string log = watcher->file("link.log");
    EXPECT_EQ(revealedTotals(log)[2], shown);
    EXPECT_EQ(log.find("token"), std::string::npos) << log;
    EXPECT_EQ(log.find("sent "), std::string::npos) << "a watcher sends no game message";
  }
}

}  // namespace
