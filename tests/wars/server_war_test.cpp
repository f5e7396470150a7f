// Network wars between two skarnfeld-headless processes through the real skarnfeld-server,
// started on 127.0.0.1 and a free port: the same strikes and totals on both machines and
// the server, and the war going on after a player's machine or the server went down.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "protocol/codec.h"
#include "tests/scoring/top_ten_bytes.h"
#include "tests/server/server_process.h"
#include "tests/server/test_client.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/wars/headless_client.h"
#include "tests/wars/network_scripts.h"
#include "tests/wars/war_totals.h"

namespace {

namespace fs = std::filesystem;
using namespace network_scripts;

// The game messages a player sent, as link.log has them.
std::vector<std::string> sentTypes(const std::string& linkLog) {
  std::vector<std::string> types;
  std::istringstream lines(linkLog);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("sent ", 0) != 0) continue;
    auto decoded = protocol::decodeClientMessage(line.substr(5));
    if (!decoded.message) {
      types.push_back("undecodable");
    } else if (const auto* plan = std::get_if<protocol::Plan>(&*decoded.message)) {
      types.push_back((plan->war > 1 ? "rematch plan " : "plan ") + std::to_string(plan->round));
    } else if (const auto* answer = std::get_if<protocol::Answer>(&*decoded.message)) {
      types.push_back(std::string("answer ") + protocol::replyName(answer->reply));
    } else {
      types.push_back("other");
    }
  }
  return types;
}

// A Top 10 that no network war may touch.
std::vector<uint8_t> topTen() {
  std::vector<uint8_t> bytes;
  for (int place = 0; place < 10; ++place) {
    std::vector<uint8_t> one = topTenRecord("Kept " + std::to_string(place), 100 - place);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// The server and the two players' folders, each with its game folder and its seats.
class TwoMachineWar : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"nato", "wto"}) {
      const fs::path folder = scratch.path() / name;
      prepareGameFolder(folder);
      std::ofstream(folder / "game" / "TOP10.DAT", std::ios::binary)
          .write(reinterpret_cast<const char*>(topTen().data()), 220);
    }
  }
  HeadlessClient::Setup nato(const std::string& code = "") const {
    if (code.empty()) return {scratch.path() / "nato", url(), {"--host"}};
    return {scratch.path() / "nato", url(), {"--join", code}};
  }
  HeadlessClient::Setup wto(const std::string& code) const {
    return {scratch.path() / "wto", url(), {"--join", code}};
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws"; }

  // Both game folders hold the game's files and the Top 10 as they were, nothing else.
  void expectGameFoldersUntouched() const {
    for (const char* name : {"nato", "wto"}) {
      const fs::path game = scratch.path() / name / "game";
      int files = 0;
      for (const auto& entry : fs::directory_iterator(game)) {
        ++files;
        const std::string file = entry.path().filename().string();
        if (file == "TOP10.DAT") continue;
        EXPECT_EQ(fileText(entry.path()), fileText(fs::path(SKARNFELD_SOURCE_DIR) / "data" / file))
            << name << " " << file;
      }
      EXPECT_EQ(files, 7) << name << ": six files of the game and the Top 10";
      const std::string kept = fileText(game / "TOP10.DAT");
      EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), topTen()) << name;
    }
  }

  GameFolder scratch{GameFolder::empty};
  ServerProcess server{{"--grace", "300"}};
};

TEST_F(TwoMachineWar, AWholeWarWithASecondStrikeHasTheSameTotalsEverywhere) {
  // Then choice "3" again: the rematch in the same room, which NATO ends at the question.
  const std::string rematch = "expect Enter number of option\nline 3\n";
  HeadlessClient natoPlayer(nato(),
                            toTheWar + plan(1) + strike("first") + yesAtQuestion + plan(1, 2) +
                                strike("second") + rematch + plan(1) + strike() + endAtQuestion +
                                quit,
                            "war");
  const std::string code = natoPlayer.roomCode();
  ASSERT_FALSE(code.empty()) << natoPlayer.file("stderr.txt");
  HeadlessClient wtoPlayer(wto(code),
                           toTheWar + plan(2) + strike("first") + yesAtQuestion + plan(2, 2) +
                               strike("second") + rematch + plan(2) + strike("rematch") +
                               endedByNato + quit,
                           "war");
  EXPECT_EQ(natoPlayer.finish(), 0) << natoPlayer.file("stderr.txt");
  EXPECT_EQ(wtoPlayer.finish(), 0) << wtoPlayer.file("stderr.txt");
  expectSameStrike(natoPlayer, wtoPlayer, "first", 1);
  expectSameStrike(natoPlayer, wtoPlayer, "second", 2);
  EXPECT_EQ(
      sentTypes(natoPlayer.file("link.log")),
      (std::vector<std::string>{"plan 1", "answer yes", "plan 2", "rematch plan 1", "answer end"}));
  EXPECT_EQ(shownTotals(wtoPlayer.file("rematch.txt")), shownTotals(natoPlayer.file("first.txt")))
      << "the rematch starts from the whole world again";
  expectGameFoldersUntouched();
}

TEST_F(TwoMachineWar, AMachineKilledAfterItsPlanKeepsThePlanSentWhenStartedAgain) {
  HeadlessClient first(nato(), toTheWar + plan(1) + "expect Waiting for the WTO's plan\n", "first");
  const std::string code = first.roomCode();
  ASSERT_FALSE(code.empty());
  ASSERT_TRUE(first.logShows("\"type\":\"plan_accepted\""));
  first.kill();

  // Started again with --join, the kept seat is taken up: no planning screen, the wait.
  HeadlessClient again(
      nato(code),
      toTheWar + "expect Waiting for the WTO's plan\n" + strike("first") + endAtQuestion + quit,
      "again");
  ASSERT_TRUE(again.logShows("\"type\":\"resumed\""));
  HeadlessClient wtoPlayer(wto(code), toTheWar + plan(2) + strike("first") + endedByNato + quit,
                           "war");
  EXPECT_EQ(again.finish(), 0) << again.file("stderr.txt");
  EXPECT_EQ(wtoPlayer.finish(), 0) << wtoPlayer.file("stderr.txt");
  expectSameStrike(again, wtoPlayer, "first", 1);
  EXPECT_EQ(sentTypes(again.file("link.log")), std::vector<std::string>{"answer end"});
  expectGameFoldersUntouched();
}

// Back, it fights the strike it missed from the plans the server sends again, with the
// same totals, before the question.
TEST_F(TwoMachineWar, AMachineGoneDuringTheStrikeShowsThatStrikeAgainBeforeTheQuestion) {
  HeadlessClient natoPlayer(
      nato(),
      toTheWar + plan(1) + strike("first") + yesAtQuestion + plan(1, 2) + strike("second") + quit,
      "war");
  const std::string code = natoPlayer.roomCode();
  ASSERT_FALSE(code.empty());
  // The script ends at the totals, under the world map: the run stops there, mid-strike.
  HeadlessClient gone(wto(code),
                      toTheWar + plan(2) + "expect Total Neatral Deaths are\nshot first\n", "gone");
  EXPECT_EQ(gone.finish(), 3);
  ASSERT_TRUE(natoPlayer.logShows("\"type\":\"answer\""));
  HeadlessClient back(
      wto(code), toTheWar + strike("again") + yesAtQuestion + plan(2, 2) + strike("second") + quit,
      "back");
  EXPECT_EQ(back.finish(), 0) << back.file("stderr.txt");
  EXPECT_EQ(natoPlayer.finish(), 0) << natoPlayer.file("stderr.txt");
  expectSameStrike(natoPlayer, gone, "first", 1);
  EXPECT_EQ(shownTotals(back.file("again.txt")), shownTotals(natoPlayer.file("first.txt")));
  expectSameStrike(natoPlayer, back, "second", 2);
  EXPECT_EQ(sentTypes(back.file("link.log")), (std::vector<std::string>{"answer yes", "plan 2"}));
  expectGameFoldersUntouched();
}

TEST_F(TwoMachineWar, TheServerKilledAndStartedAgainFindsBothPlayersBackByThemselves) {
  HeadlessClient natoPlayer(
      nato(),
      toTheWar + plan(1) + "expect The server cannot be reached. Trying again.\n" +
          strike("first") + yesAtQuestion + plan(1, 2) + strike("second") + quit,
      "war");
  const std::string code = natoPlayer.roomCode();
  ASSERT_FALSE(code.empty());
  // Down while NATO waits for the WTO's plan.
  ASSERT_TRUE(natoPlayer.logShows("\"type\":\"plan_accepted\""));
  server.kill();
  ASSERT_TRUE(natoPlayer.logShows("presence server_lost"));
  server.restart();
  ASSERT_TRUE(natoPlayer.logShows("\"type\":\"resumed\""));

  // Down again at the question, NATO's answer in and the WTO answering three seconds
  // after it is asked: the answer typed while the server is down goes once it is back.
  HeadlessClient wtoPlayer(wto(code),
                           toTheWar + plan(2) + strike("first") +
                               "expect Proceed with second strike ?\nafter 3\nline y\n" +
                               plan(2, 2) + strike("second") + quit,
                           "war");
  ASSERT_TRUE(natoPlayer.logShows("sent {\"v\":1,\"type\":\"answer\""));
  ASSERT_TRUE(wtoPlayer.logShows("\"type\":\"reveal\""));
  server.kill();
  ASSERT_TRUE(wtoPlayer.logShows("sent {\"v\":1,\"type\":\"answer\""));
  server.restart();

  EXPECT_EQ(natoPlayer.finish(), 0) << natoPlayer.file("stderr.txt");
  EXPECT_EQ(wtoPlayer.finish(), 0) << wtoPlayer.file("stderr.txt");
  expectSameStrike(natoPlayer, wtoPlayer, "first", 1);
  expectSameStrike(natoPlayer, wtoPlayer, "second", 2);
  EXPECT_EQ(sentTypes(natoPlayer.file("link.log")),
            (std::vector<std::string>{"plan 1", "answer yes", "plan 2"}));
  expectGameFoldersUntouched();
}

// Two games of one player, sharing its per-user folder as two windows on one machine do:
// the one joining the host's room takes the free seat, not the host's own, and both play
// the war to the same totals; a third is told that the room is full. A file a seat.
TEST_F(TwoMachineWar, TwoGamesOfOnePlayerTakeBothSeatsAndPlayTheWar) {
  HeadlessClient host(nato(), toTheWar + plan(1) + strike("first") + endAtQuestion + quit, "host");
  const std::string code = host.roomCode();
  ASSERT_FALSE(code.empty()) << host.file("stderr.txt");
  const HeadlessClient::Setup sameAccount{scratch.path() / "nato", url(), {"--join", code}};
  HeadlessClient guest(sameAccount, toTheWar + plan(2) + strike("first") + endedByNato + quit,
                       "guest");
  ASSERT_TRUE(guest.logShows("presence present")) << guest.file("stderr.txt");
  HeadlessClient third(sameAccount, toTheWar + quit, "third");
  EXPECT_EQ(third.finish(), 5);
  EXPECT_NE(third.file("stderr.txt").find("Both seats of room " + code + " are taken."),
            std::string::npos)
      << third.file("stderr.txt");

  EXPECT_EQ(host.finish(), 0) << host.file("stderr.txt");
  EXPECT_EQ(guest.finish(), 0) << guest.file("stderr.txt");
  expectSameStrike(host, guest, "first", 1);
  const fs::path seats = scratch.path() / "nato" / "state" / "skarnfeld" / "seats";
  for (const std::string seat : {"1", "2"})
    EXPECT_TRUE(fs::exists(seats / (code + "-" + seat + ".seat"))) << seat;
  expectGameFoldersUntouched();
}

TEST_F(TwoMachineWar, ASeatTheServerRefusesEndsTheGameSayingWhy) {
  HeadlessClient natoPlayer(nato(), toTheWar + plan(1) + "expect Waiting for the WTO's plan\n",
                            "war");
  const std::string code = natoPlayer.roomCode();
  ASSERT_FALSE(code.empty());
  HeadlessClient wtoPlayer(wto(code), toTheWar + "expect Enter cities to launch from\n", "war");
  ASSERT_TRUE(natoPlayer.logShows("presence present"));
  struct Case {
    const char* name;
    std::string code;
  };
  const Case cases[] = {{"no such room", "ZZZZ-ZZZZ"}, {"a full room", code}};
  for (const Case& c : cases) {
    // A third player of its own, with no seat kept.
    const fs::path folder = scratch.path() / (std::string("third ") + c.name);
    prepareGameFolder(folder);
    HeadlessClient third({folder, url(), {"--join", c.code}}, toTheWar + quit, "refused");
    EXPECT_EQ(third.finish(), 5) << c.name;
    EXPECT_NE(third.file("stderr.txt").find("skarnfeld-headless: the server refused the seat: "),
              std::string::npos)
        << c.name << ": " << third.file("stderr.txt");
  }
}

// With nothing at the server's address the war waits on "Connecting to the server." until
// Esc, which goes back to the menu; the local game plays on.
TEST(ConnectingWait, EscGoesBackToTheMenu) {
  GameFolder scratch(GameFolder::empty);
  prepareGameFolder(scratch.path());
  // A port bound but not listening: every connection to it is refused.
  const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string url = "ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ws";
  for (const std::vector<std::string>& seat :
       {std::vector<std::string>{"--host"}, std::vector<std::string>{"--join", "K7QM-2XPA"}}) {
    HeadlessClient player(
        {scratch.path(), url, seat},
        toTheWar + "expect Connecting to the server.\nkey esc\n" +
            "expect Enter number of option\nline 3\nexpect Connecting to the server.\nkey esc\n" +
            quit,
        seat[0].substr(2));
    EXPECT_EQ(player.finish(), 0) << seat[0] << ": " << player.file("stderr.txt");
  }
  ::close(refusing);
}

// The first ten NATO cities, and fifteen WTO cities as targets: a plan the planning screens
// could make in the first round.
protocol::PlanBody firstNatoPlan() {
  protocol::PlanBody plan;
  for (int number = 1; number <= 10; ++number) plan.sites.push_back({1, number});
  for (int slot = 0; slot < protocol::missileSlots; ++slot) plan.targets[slot] = {{2, slot + 1}};
  return plan;
}

// What the runner told the server its player does, as link.log has it.
std::vector<std::string> toldDoings(const std::string& linkLog) {
  std::vector<std::string> told;
  std::istringstream lines(linkLog);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("doing ", 0) == 0) told.push_back(line.substr(6));
  return told;
}

// The other seat, a raw client, hears each change of what the runner's player does, as the
// server passes it on at most once a second: always the plan sent and the answer given, which
// the runner then waits on; the moments between as that pace lets them through, in order.
TEST_F(TwoMachineWar, TheOtherSeatHearsWhatTheRunnersPlayerDoesInOrder) {
  TestClient natoGame(server.port());
  natoGame.send(protocol::Create{});
  const auto seated = natoGame.expect<protocol::Seated>();
  HeadlessClient wtoPlayer(wto(seated.room),
                           toTheWar + plan(2) + strike() + yesAtQuestion +
                               "expect The NATO player has ended the war.\nkey enter\n" + quit,
                           "war");
  std::vector<std::string> heard;
  const auto hearUntil = [&](protocol::Doing until) {
    while (std::optional<std::string> frame = natoGame.receiveText(std::chrono::seconds(60))) {
      const auto decoded = protocol::decodeServerMessage(*frame);
      const auto* told =
          decoded.message ? std::get_if<protocol::OpponentActivity>(&*decoded.message) : nullptr;
      if (!told) continue;
      heard.push_back(protocol::doingName(told->doing));
      if (told->doing == until) return true;
    }
    return false;
  };
  ASSERT_TRUE(hearUntil(protocol::Doing::sent)) << testing::PrintToString(heard);
  natoGame.send(protocol::Plan{1, 1, firstNatoPlan()});
  ASSERT_TRUE(hearUntil(protocol::Doing::answered)) << testing::PrintToString(heard);
  natoGame.send(protocol::Answer{1, 1, protocol::Reply::end});
  EXPECT_EQ(wtoPlayer.finish(), 0) << wtoPlayer.file("stderr.txt");

  // Seated at its menu or, choice "3" typed first, once on the planning screens.
  const std::vector<std::string> whole{"menu", "planning", "sent", "answering", "answered", "menu"};
  const std::vector<std::string> told = toldDoings(wtoPlayer.file("link.log"));
  EXPECT_TRUE(told == whole || told == std::vector<std::string>(whole.begin() + 1, whole.end()))
      << testing::PrintToString(told);
  auto next = told.begin();
  for (const std::string& doing : heard) {
    next = std::find(next, told.end(), doing);
    ASSERT_NE(next, told.end()) << "heard out of order: " << testing::PrintToString(heard);
    ++next;
  }
}

}  // namespace
