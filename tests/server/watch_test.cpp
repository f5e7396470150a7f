// Watchers of a room's war through the real server: what they are told at each point of
// the war, what their wire carries, the limits on them, and that the war is the same
// with them as without.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/hall.h"
#include "server/sqlite_store.h"
#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

// The part of a plan's wire form that names its cities.
std::string planContent(const PlanBody& plan) {
  const std::string text = encode(Plan{1, 1, plan});
  const size_t sites = text.find("\"sites\"");
  return text.substr(sites, text.size() - sites - 1);
}

struct Watcher {
  std::string when;
  std::unique_ptr<TestClient> client;
  size_t from;  // the first of the war's messages it is owed
};

// A war of two rounds with a watcher coming in before the first plan, with one plan of
// round 1 in, at the second-strike question, in the middle of round 2 (one plan in) and
// after the war. Each is told where the war stands, then gets exactly the seats' reveals
// and decision from then on, the rematch's reveal next; no frame of a watcher carries a
// token, or a plan before its reveal.
TEST(Watch, WatchersComingAtEachPointOfAWarSeeEveryStrikeFromItsRevealOn) {
  ServerProcess server;
  SeatedPair pair(server.port());
  std::vector<Watcher> watchers;
  std::vector<std::string> told;  // the reveals and decision as the seats got them
  const auto comeIn = [&](const std::string& when, const Watching& expected) {
    auto client = std::make_unique<TestClient>(server.port());
    client->send(Watch{pair.room});
    EXPECT_EQ(client->expect<Watching>(), expected) << when;
    watchers.push_back({when, std::move(client), told.size()});
  };
  // Both seats get the same frame, which is the watchers' too.
  const auto bothGet = [&]() {
    pair.nato->receive();
    pair.wto->receive();
    EXPECT_EQ(pair.nato->frames.back(), pair.wto->frames.back());
    told.push_back(pair.nato->frames.back());
    return decodeServerMessage(told.back()).message;
  };
  const auto plan = [&](int seat, const Plan& plan) {
    pair.seat(seat).send(plan);
    EXPECT_EQ(pair.seat(seat).expect<PlanAccepted>(), (PlanAccepted{plan.war, plan.round}));
    EXPECT_EQ(pair.seat(3 - seat).expect<OpponentPlanned>(),
              (OpponentPlanned{plan.war, plan.round}));
  };

  const std::string& room = pair.room;
  comeIn("before the first plan", {room, 1, 1, Phase::planning, {}, std::nullopt});
  const std::array<PlanBody, 2> first{screenPlan(1, {}, 0), screenPlan(2, {}, 1)};
  plan(1, {1, 1, first[0]});
  comeIn("with one plan of round 1 in", {room, 1, 1, Phase::planning, {}, std::nullopt});
  plan(2, {1, 1, first[1]});
  const Reveal firstReveal = std::get<Reveal>(*bothGet());
  EXPECT_EQ(firstReveal.deaths, expectedDeaths({}, first[0], first[1]));
  comeIn("at the question", {room, 1, 1, Phase::answering, {firstReveal}, std::nullopt});
  pair.nato->send(Answer{1, 1, Reply::yes});
  pair.wto->send(Answer{1, 1, Reply::yes});
  EXPECT_EQ(std::get<Decision>(*bothGet()), (Decision{1, 1, true, 0}));
  const std::array<PlanBody, 2> second{screenPlan(1, {firstReveal}, 5),
                                       screenPlan(2, {firstReveal}, 6)};
  plan(1, {1, 2, second[0]});
  comeIn("in the middle of round 2", {room, 1, 2, Phase::planning, {firstReveal}, std::nullopt});
  plan(2, {1, 2, second[1]});
  const Reveal secondReveal = std::get<Reveal>(*bothGet());
  EXPECT_EQ(secondReveal.deaths, expectedDeaths({firstReveal}, second[0], second[1]));
  comeIn("after the war", {room, 1, 2, Phase::over, {firstReveal, secondReveal}, std::nullopt});
  // The rematch's first reveal is the next thing every watcher gets.
  plan(1, {2, 1, screenPlan(1, {}, 9)});
  plan(2, {2, 1, screenPlan(2, {}, 10)});
  bothGet();

  const std::vector<std::pair<size_t, std::array<PlanBody, 2>>> revealed = {{0, first},
                                                                            {2, second}};
  for (Watcher& watcher : watchers) {
    SCOPED_TRACE(watcher.when);
    for (size_t k = watcher.from; k < told.size(); ++k) {
      ASSERT_TRUE(watcher.client->receiveText()) << "message " << k << " of the war";
      EXPECT_EQ(watcher.client->frames.back(), told[k]) << "message " << k << " of the war";
    }
    const std::vector<std::string>& frames = watcher.client->frames;
    for (const std::string& frame : frames) {
      EXPECT_EQ(frame.find("token"), std::string::npos) << frame;
      for (const std::string& token : pair.tokens) {
        EXPECT_EQ(frame.find(token), std::string::npos) << frame;
      }
    }
    // A round's plans appear first in its reveal, or in the account of a watcher who
    // came after it.
    for (const auto& [reveal, plans] : revealed) {
      const size_t shownAt = reveal < watcher.from ? 0 : 1 + reveal - watcher.from;
      for (size_t k = 0; k < shownAt && k < frames.size(); ++k) {
        for (const PlanBody& body : plans) {
          EXPECT_EQ(frames[k].find(planContent(body)), std::string::npos)
              << "frame " << k << " shows a plan of the message " << reveal << " before it";
        }
      }
    }
  }
}

// The seats' frames of a war with watchers, coming and going, are those of the same war
// without any.
TEST(Watch, AWarWithWatchersPlaysExactlyAsOneWithout) {
  ServerProcess server;
  const auto playWar = [&](int watcherCount) {
    SeatedPair pair(server.port());
    std::vector<std::unique_ptr<TestClient>> watchers;
    const auto watch = [&] {
      for (int k = 0; k < watcherCount; ++k) {
        watchers.push_back(std::make_unique<TestClient>(server.port()));
        watchers.back()->send(Watch{pair.room});
        watchers.back()->expect<Watching>();
      }
    };
    watch();
    std::vector<Reveal> earlier;
    for (int round = 1; round <= 2; ++round) {
      pair.nato->send(Plan{1, round, screenPlan(1, earlier, round)});
      pair.nato->expect<PlanAccepted>();
      pair.wto->expect<OpponentPlanned>();
      pair.wto->send(Plan{1, round, screenPlan(2, earlier, round + 3)});
      pair.wto->expect<PlanAccepted>();
      pair.nato->expect<OpponentPlanned>();
      earlier.push_back(pair.nato->expect<Reveal>());
      pair.wto->expect<Reveal>();
      if (round == 1) {
        if (!watchers.empty()) watchers.erase(watchers.begin());  // one goes, others come
        watch();
        pair.wto->send(Answer{1, 1, Reply::yes});
        pair.nato->send(Answer{1, 1, Reply::yes});
        pair.nato->expect<Decision>();
        pair.wto->expect<Decision>();
      }
    }
    // After seating: NATO's seated and two presences, the WTO's seated and presence.
    return std::pair(std::vector(pair.nato->frames.begin() + 3, pair.nato->frames.end()),
                     std::vector(pair.wto->frames.begin() + 2, pair.wto->frames.end()));
  };
  const auto watched = playWar(3);
  const auto alone = playWar(0);
  EXPECT_EQ(watched.first, alone.first);
  EXPECT_EQ(watched.second, alone.second);
}

// What is refused to whom: the connection stays open after each refusal.
TEST(Watch, AWatchIsRefusedWhereNoWarIsToWatchOrTheLimitsAreReached) {
  ServerProcess server({"--watchers-per-room", "2", "--watches-per-address", "2"});
  SeatedPair pair(server.port()), other(server.port()), third(server.port());

  TestClient stranger(server.port());
  stranger.send(Watch{"ZZZZ-ZZZZ"});
  EXPECT_EQ(stranger.expectError(), ErrorCode::noRoom);
  pair.nato->send(Watch{other.room});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn) << "a seat watches nothing";

  // From 127.0.0.2 two rooms are watched, which is as many as that address may.
  auto first = std::make_unique<TestClient>(server.port(), "127.0.0.2");
  TestClient second(server.port(), "127.0.0.2");
  first->send(Watch{pair.room});
  first->expect<Watching>();
  second.send(Watch{other.room});
  second.expect<Watching>();
  TestClient more(server.port(), "127.0.0.2");
  more.send(Watch{third.room});
  EXPECT_EQ(more.expectError(), ErrorCode::busy) << "a third room from the same address";

  // A watcher takes no seat and watches nothing more; a watcher does not play.
  const std::vector<std::pair<std::string, ClientMessage>> ofAWatcher = {
      {"create", Create{}},
      {"join", Join{third.room}},
      {"resume", Resume{pair.room, 1, pair.tokens[0]}},
      {"watch", Watch{third.room}},
      {"plan", Plan{1, 1, screenPlan(1, {}, 0)}},
      {"end_war", EndWar{}}};
  for (const auto& [what, message] : ofAWatcher) {
    first->send(message);
    EXPECT_EQ(first->expectError(), ErrorCode::outOfTurn) << what;
  }

  // Room `pair` has two watchers, as many as it may, until one goes.
  TestClient fromElsewhere(server.port(), "127.0.0.3");
  fromElsewhere.send(Watch{pair.room});
  fromElsewhere.expect<Watching>();
  TestClient late(server.port(), "127.0.0.4");
  late.send(Watch{pair.room});
  EXPECT_EQ(late.expectError(), ErrorCode::busy) << "a third watcher of one room";
  first.reset();
  // Once the server has seen the first watcher go, a newcomer gets in.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool in = false;
  while (!in && std::chrono::steady_clock::now() < deadline) {
    TestClient newcomer(server.port(), "127.0.0.4");
    newcomer.send(Watch{pair.room});
    in = std::holds_alternative<Watching>(newcomer.receive());
    if (!in) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(in) << "the place of a watcher gone is taken";
}

// A room given up while watched tells its watchers and lets go of them.
TEST(Watch, TheWatchersOfARoomGivenUpAreToldAndLetGo) {
  struct Connection : Client {
    std::vector<std::string> sent;
    bool closed = false;
    void send(const std::string& text) override { sent.push_back(text); }
    void close() override { closed = true; }
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("skarnfeld-watch-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  {
    SqliteStore store(folder / "rooms.db");
    HallOptions options;
    options.unjoinedLifetime = 1s;
    options.watchesPerAddress = 1;
    Hall hall(store, options);
    Connection maker, watcher;
    watcher.address = "127.0.0.5";
    hall.receive(maker, encode(Create{}));
    const std::string room = std::get<Seated>(*decodeServerMessage(maker.sent[0]).message).room;
    hall.receive(watcher, encode(Watch{room}));
    ASSERT_EQ(hall.watcherCount(), 1u);
    hall.leave(maker);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (hall.roomCount() == 1 && std::chrono::steady_clock::now() < deadline) {
      hall.tick();
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(hall.roomCount(), 0u);
    EXPECT_TRUE(watcher.closed);
    EXPECT_EQ(decodeServerMessage(watcher.sent.back()).message,
              (std::optional<ServerMessage>{
                  Error{ErrorCode::busy, "Room " + room + " has been given up, long left."}}));
    EXPECT_EQ(hall.watcherCount(), 0u);
    hall.leave(watcher);  // the connection ends later
    EXPECT_EQ(hall.watcherCount(), 0u);
    // The address watches nothing now: a new room is watched from it.
    Connection again;
    hall.receive(again, encode(Create{}));
    hall.receive(watcher,
                 encode(Watch{std::get<Seated>(*decodeServerMessage(again.sent[0]).message).room}));
    EXPECT_TRUE(
        std::holds_alternative<Watching>(*decodeServerMessage(watcher.sent.back()).message));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
