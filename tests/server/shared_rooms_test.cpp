// Two server instances sharing their rooms through one real redis-server: the players of
// a room sit on different instances and play as if on one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/redis_process.h"
#include "tests/server/server_process.h"
#include "tests/server/test_client.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

ServerProcess sharingInstance(const RedisProcess& redis, const std::string& name) {
  return ServerProcess({"--redis", redis.address(), "--instance", name});
}

// NATO on the instance that creates the room (its owner), the WTO on the other.
struct SplitRoom {
  RedisProcess redis;
  ServerProcess east = sharingInstance(redis, "east"), west = sharingInstance(redis, "west");
  std::unique_ptr<TestClient> nato = std::make_unique<TestClient>(east.port());
  std::unique_ptr<TestClient> wto = std::make_unique<TestClient>(west.port());
  std::string room;
  std::array<std::string, 2> tokens;

  SplitRoom() {
    nato->send(Create{});
    const Seated created = nato->expect<Seated>();
    nato->expect<Presence>();
    room = created.room;
    tokens[0] = created.token;
    wto->send(Join{room});
    const Seated joined = wto->expect<Seated>();
    EXPECT_EQ(joined, (Seated{room, 2, joined.token}));
    tokens[1] = joined.token;
    EXPECT_EQ(wto->expect<Presence>().opponent, Opponent::present);
    EXPECT_EQ(nato->expect<Presence>().opponent, Opponent::present);
  }

  // A new connection to the instance takes the seat up again.
  Resumed resume(int seat, const ServerProcess& instance) {
    std::unique_ptr<TestClient>& client = seat == 1 ? nato : wto;
    client = std::make_unique<TestClient>(instance.port());
    client->send(Resume{room, seat, tokens[seat - 1]});
    Resumed resumed = client->expect<Resumed>();
    client->expect<Presence>();
    return resumed;
  }

  // One round, NATO's plan first: the WTO's instance hears only that it came; both get
  // the same reveal, with the game's own count of the dead.
  Reveal playRound(int war, int round, const std::vector<Reveal>& earlier, int shift) {
    const PlanBody natoPlan = screenPlan(1, earlier, shift),
                   wtoPlan = screenPlan(2, earlier, shift + 1);
    nato->send(Plan{war, round, natoPlan});
    EXPECT_EQ(nato->expect<PlanAccepted>(), (PlanAccepted{war, round}));
    EXPECT_EQ(wto->receiveText(), encode(OpponentPlanned{war, round}));
    wto->send(Plan{war, round, wtoPlan});
    EXPECT_EQ(wto->expect<PlanAccepted>(), (PlanAccepted{war, round}));
    EXPECT_EQ(nato->expect<OpponentPlanned>(), (OpponentPlanned{war, round}));
    const Reveal reveal = nato->expect<Reveal>();
    wto->expect<Reveal>();
    EXPECT_EQ(nato->frames.back(), wto->frames.back()) << "the same reveal on both instances";
    EXPECT_EQ(reveal.plans, (std::array<PlanBody, 2>{natoPlan, wtoPlan}));
    EXPECT_EQ(reveal.deaths, expectedDeaths(earlier, natoPlan, wtoPlan));
    return reveal;
  }
};

TEST(SharedRooms, AWholeWarAndARematchBetweenPlayersOnTwoInstances) {
  SplitRoom split;
  const Reveal first = split.playRound(1, 1, {}, 0);
  split.wto->send(Answer{1, 1, Reply::yes});
  EXPECT_FALSE(split.nato->receiveText(200ms)) << "no decision before both have answered";
  split.nato->send(Answer{1, 1, Reply::yes});
  EXPECT_EQ(split.wto->expect<Decision>(), (Decision{1, 1, true, 0}));
  EXPECT_EQ(split.nato->expect<Decision>(), (Decision{1, 1, true, 0}));
  split.playRound(1, 2, {first}, 5);

  split.playRound(2, 1, {}, 9);
  split.wto->send(Answer{2, 1, Reply::end});
  EXPECT_EQ(split.nato->expect<Decision>(), (Decision{2, 1, false, 2}));
  EXPECT_EQ(split.wto->expect<Decision>(), (Decision{2, 1, false, 2}));
  split.wto->send(Answer{2, 1, Reply::yes});
  EXPECT_EQ(split.wto->expectError(), ErrorCode::outOfTurn) << "the owner's answer, relayed";
}

TEST(SharedRooms, ARoomIsFoundOnlyWithItsCodeAndTakesNoThirdPlayerOnEitherInstance) {
  SplitRoom split;
  TestClient stranger(split.west.port()), third(split.west.port()), fourth(split.east.port());
  stranger.send(Join{"ZZZZ-ZZZZ"});
  EXPECT_EQ(stranger.expectError(), ErrorCode::noRoom);
  third.send(Join{split.room});
  EXPECT_EQ(third.expectError(), ErrorCode::roomFull);
  fourth.send(Join{split.room});
  EXPECT_EQ(fourth.expectError(), ErrorCode::roomFull);
  third.send(Resume{split.room, 1, split.tokens[1]});
  EXPECT_EQ(third.expectError(), ErrorCode::badToken);
  EXPECT_FALSE(split.nato->receiveText(200ms)) << "nothing of it reaches the seated players";
  EXPECT_FALSE(split.wto->receiveText(0ms));
}

TEST(SharedRooms, PlayersComeBackOnEitherInstanceAndTheOwnerComesBackFromRedis) {
  SplitRoom split;
  const PlanBody natoPlan = screenPlan(1, {}, 2);
  split.nato->send(Plan{1, 1, natoPlan});
  split.nato->expect<PlanAccepted>();
  split.wto->expect<OpponentPlanned>();

  split.wto.reset();  // the relayed connection ends: the owner hears of it
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::away);
  EXPECT_TRUE(split.resume(2, split.east).opponentSent) << "back on the owner itself";
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::present);
  split.wto.reset();
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::away);
  split.resume(2, split.west);
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::present);

  split.east.restart();  // the owner is killed and starts again under its name
  EXPECT_EQ(split.east.roomsAtStart(), 1);
  EXPECT_TRUE(split.wto->closedByServer()) << "what was relayed to the owner ends with it";
  const Resumed wtoBack = split.resume(2, split.west);
  EXPECT_TRUE(wtoBack.opponentSent);
  EXPECT_FALSE(wtoBack.minePlan);
  const Resumed natoBack = split.resume(1, split.east);
  EXPECT_EQ(natoBack.minePlan, natoPlan) << "a plan sent stays sent";
  EXPECT_EQ(split.wto->expect<Presence>().opponent, Opponent::present);

  const PlanBody wtoPlan = screenPlan(2, {}, 3);
  split.wto->send(Plan{1, 1, wtoPlan});
  split.wto->expect<PlanAccepted>();
  EXPECT_EQ(split.wto->expect<Reveal>().deaths, expectedDeaths({}, natoPlan, wtoPlan));
  split.nato->expect<OpponentPlanned>();
  EXPECT_EQ(split.nato->receiveText(), split.wto->frames.back()) << "the same reveal";
}

TEST(SharedRooms, WhenRedisDropsTheInstancesLinksTheirPlayersComeBackAndNothingIsLost) {
  SplitRoom split;
  const PlanBody natoPlan = screenPlan(1, {}, 6);
  split.nato->send(Plan{1, 1, natoPlan});
  split.nato->expect<PlanAccepted>();
  split.wto->expect<OpponentPlanned>();

  // Both instances' listening links: what was relayed meanwhile may be lost, so it ends.
  split.redis.command("CLIENT KILL TYPE pubsub");
  EXPECT_TRUE(split.wto->closedByServer());
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::away);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (split.redis.command("PUBSUB NUMSUB skarnfeld:to:east skarnfeld:to:west") !=
             "skarnfeld:to:east\n1\nskarnfeld:to:west\n1\n" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(split.resume(2, split.west).opponentSent) << "the links are back by themselves";
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::present);
  const PlanBody wtoPlan = screenPlan(2, {}, 7);
  split.wto->send(Plan{1, 1, wtoPlan});
  split.wto->expect<PlanAccepted>();
  EXPECT_EQ(split.wto->expect<Reveal>().plans[0], natoPlan);
}

}  // namespace
