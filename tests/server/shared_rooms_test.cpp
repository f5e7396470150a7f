// Two server instances sharing their rooms through one real redis-server: the players of
// a room sit on different instances and play as if on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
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

// Waits until both instances listen on their channels again.
void waitForBothListening(const RedisProcess& redis) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (redis.command("PUBSUB NUMSUB skarnfeld:to:east skarnfeld:to:west") !=
             "skarnfeld:to:east\n1\nskarnfeld:to:west\n1\n" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
}

// Waits until the instance has renewed its lease `times` times more, each seen as its
// time to live going up again; false when it does not within a minute.
bool leaseRenewed(const RedisProcess& redis, const std::string& instance, int times) {
  const std::string ask = "PTTL skarnfeld:alive:" + instance;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  long long last = std::stoll(redis.command(ask));
  while (times > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    const long long now = std::stoll(redis.command(ask));
    if (now > last) --times;
    last = now;
  }
  return times == 0;
}

// The codes of the rooms whose keys of the kind ("room", "owner") are in Redis, in order.
std::vector<std::string> storedCodes(const RedisProcess& redis, const std::string& kind) {
  const std::string prefix = "skarnfeld:" + kind + ":";
  std::vector<std::string> codes;
  std::istringstream lines(redis.command("--raw KEYS " + prefix + "*"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) codes.push_back(line.substr(prefix.size()));
  }
  std::sort(codes.begin(), codes.end());
  return codes;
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

TEST(SharedRooms, WhatEachPlayerDoesReachesTheOtherAcrossTheInstances) {
  SplitRoom split;
  split.wto->send(Activity{Doing::planning});
  EXPECT_EQ(split.nato->expect<OpponentActivity>().doing, Doing::planning);
  split.nato->send(Activity{Doing::sent});
  EXPECT_EQ(split.wto->expect<OpponentActivity>().doing, Doing::sent);
  // The relayed player who comes back hears it again from the owner.
  split.resume(2, split.west);
  EXPECT_EQ(split.wto->expect<OpponentActivity>().doing, Doing::sent);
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

// A watcher on either instance gets the owner's reveals as the seats do, and the owner's
// refusal of what a watcher may not do.
TEST(SharedRooms, AWarIsWatchedFromEitherInstance) {
  SplitRoom split;
  std::vector<std::unique_ptr<TestClient>> watchers;
  for (const ServerProcess* instance : {&split.west, &split.east}) {
    watchers.push_back(std::make_unique<TestClient>(instance->port()));
    watchers.back()->send(Watch{split.room});
    EXPECT_EQ(watchers.back()->expect<Watching>(),
              (Watching{split.room, 1, 1, Phase::planning, {}, std::nullopt}));
  }
  split.playRound(1, 1, {}, 0);
  split.nato->send(Answer{1, 1, Reply::end});
  EXPECT_EQ(split.nato->expect<Decision>(), (Decision{1, 1, false, 1}));
  for (const auto& watcher : watchers) {
    EXPECT_EQ(watcher->receiveText(), split.nato->frames[split.nato->frames.size() - 2]);
    EXPECT_EQ(watcher->expect<Decision>(), (Decision{1, 1, false, 1}));
    watcher->send(Join{split.room});
    EXPECT_EQ(watcher->expectError(), ErrorCode::outOfTurn);
  }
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
  waitForBothListening(split.redis);
  EXPECT_TRUE(split.resume(2, split.west).opponentSent) << "the links are back by themselves";
  EXPECT_EQ(split.nato->expect<Presence>().opponent, Opponent::present);
  const PlanBody wtoPlan = screenPlan(2, {}, 7);
  split.wto->send(Plan{1, 1, wtoPlan});
  split.wto->expect<PlanAccepted>();
  EXPECT_EQ(split.wto->expect<Reveal>().plans[0], natoPlan);
}

// With Redis stopped, or held still with its connections open, every request that needs it
// is answered within the deadline, and a room is made only under a code claimed in Redis.
TEST(SharedRooms, WhileRedisIsDownOrStillEveryRequestIsAnsweredAndNoCodeIsHandedOut) {
  struct Outage {
    const char* name;
    void (RedisProcess::*begin)();
    bool keepsRooms;  // a killed redis-server, which keeps nothing on disk here, loses them
  };
  const Outage outages[] = {{"stopped", &RedisProcess::kill, false},
                            {"held still", &RedisProcess::hold, true}};
  for (const Outage& outage : outages) {
    SCOPED_TRACE(outage.name);
    SplitRoom split;
    (split.redis.*outage.begin)();
    const auto asked = std::chrono::steady_clock::now();
    TestClient resumer(split.west.port()), creator(split.east.port());
    resumer.send(Resume{split.room, 2, split.tokens[1]});
    creator.send(Create{});
    EXPECT_EQ(resumer.expectError(), ErrorCode::busy) << "a resume that must find the owner";
    EXPECT_EQ(creator.expectError(), ErrorCode::busy) << "a create whose code was not claimed";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 15s);
    EXPECT_FALSE(creator.receiveText(200ms)) << "and no seat after the refusal";

    // Once the instance is linked again a create is seated; until then it is refused.
    split.redis.restart();
    std::optional<Seated> made;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!made && std::chrono::steady_clock::now() < deadline) {
      TestClient later(split.east.port());
      later.send(Create{});
      const ServerMessage answer = later.receive();
      if (const auto* seated = std::get_if<Seated>(&answer)) {
        made = *seated;
      } else {
        EXPECT_EQ(std::get<Error>(answer).code, ErrorCode::busy);
        std::this_thread::sleep_for(50ms);
      }
    }
    ASSERT_TRUE(made);
    std::vector<std::string> expected{made->room};
    if (outage.keepsRooms) expected.push_back(split.room);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(storedCodes(split.redis, "room"), expected) << "no room for the refused create";
    // A claim that Redis made after its deadline is given back.
    const auto givenBack = std::chrono::steady_clock::now() + 30s;
    while (storedCodes(split.redis, "owner") != expected &&
           std::chrono::steady_clock::now() < givenBack) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(storedCodes(split.redis, "owner"), expected) << "and no code claimed for it";
  }
}

// Sends the message until it is not refused with busy, as a player's game retries a step
// the server could not save; the answer that was not busy.
ServerMessage untilSaved(TestClient& client, const ClientMessage& message) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    client.send(message);
    ServerMessage answer = client.receive();
    const auto* error = std::get_if<Error>(&answer);
    if (!error || error->code != ErrorCode::busy || std::chrono::steady_clock::now() > deadline) {
      return answer;
    }
    std::this_thread::sleep_for(50ms);
  }
}

// Redis held still mid-war: a plan and a seat are confirmed only once Redis has stored them.
// A save with no reply in time is refused with busy and leaves the room as it was; once
// Redis goes on, the same plan and seat are taken and the war goes on.
TEST(SharedRooms, NothingIsConfirmedUntilRedisHasStoredItAndAFailedSaveLeavesTheRoom) {
  RedisProcess redis;
  ServerProcess east = sharingInstance(redis, "east");
  // A room at war and a room waiting for its guest, both on the one instance.
  auto nato = std::make_unique<TestClient>(east.port());
  TestClient wto(east.port()), host(east.port()), guest(east.port());
  nato->send(Create{});
  const Seated played = nato->expect<Seated>();
  nato->expect<Presence>();
  wto.send(Join{played.room});
  wto.expect<Seated>();
  wto.expect<Presence>();
  nato->expect<Presence>();
  host.send(Create{});
  const Seated open = host.expect<Seated>();
  host.expect<Presence>();

  redis.hold();
  const PlanBody natoPlan = screenPlan(1, {}, 4);
  nato->send(Plan{1, 1, natoPlan});
  guest.send(Join{open.room});
  EXPECT_EQ(nato->expect<Error>(),
            (Error{ErrorCode::busy, "The server could not save your plan; try again."}))
      << "no plan_accepted before Redis has stored the plan";
  EXPECT_EQ(guest.expect<Error>(),
            (Error{ErrorCode::busy, "The server could not save your seat; try again."}))
      << "no seat before Redis has stored it";
  EXPECT_FALSE(wto.receiveText(200ms)) << "the other side heard of no plan";
  EXPECT_FALSE(host.receiveText(0ms)) << "the host heard of no guest";
  // The room as it was: a resume, answered from the instance's own rooms, finds no plan.
  nato.reset();
  EXPECT_EQ(wto.expect<Presence>().opponent, Opponent::away);
  nato = std::make_unique<TestClient>(east.port());
  nato->send(Resume{played.room, 1, played.token});
  EXPECT_FALSE(nato->expect<Resumed>().minePlan);
  nato->expect<Presence>();
  EXPECT_EQ(wto.expect<Presence>().opponent, Opponent::present);

  redis.restart();
  // What Redis, held still, may have stored after the deadline is stored over with the
  // rooms as they are by the next renewal.
  ASSERT_TRUE(leaseRenewed(redis, "east", 2));
  EXPECT_EQ(redis.command("HGET skarnfeld:room:" + played.room + " plan1"), "\n");
  EXPECT_EQ(redis.command("HGET skarnfeld:room:" + open.room + " token2"), "\n");
  const ServerMessage accepted = untilSaved(*nato, Plan{1, 1, natoPlan});
  EXPECT_EQ(encode(accepted), encode(PlanAccepted{1, 1}));
  EXPECT_EQ(wto.expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));
  const ServerMessage seated = untilSaved(guest, Join{open.room});
  ASSERT_TRUE(std::holds_alternative<Seated>(seated)) << encode(seated);
  EXPECT_EQ(host.expect<Presence>().opponent, Opponent::present);

  const PlanBody wtoPlan = screenPlan(2, {}, 5);
  wto.send(Plan{1, 1, wtoPlan});
  wto.expect<PlanAccepted>();
  EXPECT_EQ(wto.expect<Reveal>().deaths, expectedDeaths({}, natoPlan, wtoPlan));
  nato->expect<OpponentPlanned>();
  EXPECT_EQ(nato->expect<Reveal>().plans, (std::array<PlanBody, 2>{natoPlan, wtoPlan}));
  EXPECT_EQ(redis.command("HGET skarnfeld:room:" + played.room + " phase"), "answering\n")
      << "the reveal told only once stored";
}

// The owner is killed mid-war and never comes back: once its lease has run out the other
// instance takes its room over, tells the player it relayed, and serves both players, who
// come back there; the war goes on to its end with the dead the game's own code counts.
TEST(SharedRooms, TheRoomsOfAnInstanceGoneForGoodAreTakenOverAndTheWarGoesOn) {
  SplitRoom split;
  const Reveal first = split.playRound(1, 1, {}, 4);
  split.wto->send(Answer{1, 1, Reply::yes});
  split.nato->send(Answer{1, 1, Reply::yes});
  split.wto->expect<Decision>();
  split.nato->expect<Decision>();
  const auto stored = std::chrono::steady_clock::now() + 30s;
  while (split.redis.command("HGET skarnfeld:room:" + split.room + " round") != "2\n" &&
         std::chrono::steady_clock::now() < stored) {
    std::this_thread::sleep_for(20ms);
  }

  split.east.kill();
  EXPECT_TRUE(split.nato->closedByServer());
  const Error told = split.wto->expect<Error>();
  EXPECT_EQ(told.code, ErrorCode::busy) << "the relayed player is told before the close";
  EXPECT_TRUE(split.wto->closedByServer());

  // Each comes back on the first try, answered once the room is taken over.
  const Resumed wtoBack = split.resume(2, split.west);
  EXPECT_EQ(wtoBack.round, 2);
  EXPECT_EQ(wtoBack.reveals, std::vector<Reveal>{first}) << "the war as it was";
  split.resume(1, split.west);
  EXPECT_EQ(split.wto->expect<Presence>().opponent, Opponent::present);
  EXPECT_EQ(split.redis.command("GET skarnfeld:owner:" + split.room), "west\n");
  const Reveal second = split.playRound(1, 2, {first}, 8);
  for (int side = 0; side < 3; ++side) EXPECT_GE(second.deaths[side], first.deaths[side]);
  split.nato->send(Answer{1, 2, Reply::yes});
  EXPECT_EQ(split.nato->expectError(), ErrorCode::outOfTurn) << "the war is over";
}

// The owner is held still past its lease, and its room is taken over; when it goes on it
// lets go of the room, telling its player, who comes back to the new owner.
TEST(SharedRooms, AnInstanceHeldPastItsLeaseLetsGoOfTheRoomsTakenOverFromIt) {
  SplitRoom split;
  split.east.hold(true);
  EXPECT_EQ(split.wto->expectError(), ErrorCode::busy) << "told when the owner is gone";
  EXPECT_TRUE(split.wto->closedByServer());
  split.resume(2, split.west);
  EXPECT_EQ(split.redis.command("GET skarnfeld:owner:" + split.room), "west\n");
  const std::string stored = split.redis.command("HGETALL skarnfeld:room:" + split.room);

  split.east.hold(false);
  // What it hears first, the other seat leaving it, may come before.
  ServerMessage told = split.nato->receive();
  if (std::holds_alternative<Presence>(told)) told = split.nato->receive();
  ASSERT_TRUE(std::holds_alternative<Error>(told)) << encode(told);
  EXPECT_EQ(std::get<Error>(told).code, ErrorCode::busy);
  EXPECT_TRUE(split.nato->closedByServer());
  EXPECT_EQ(split.redis.command("HGETALL skarnfeld:room:" + split.room), stored);
  split.resume(1, split.east);  // relayed now to the new owner
  EXPECT_EQ(split.wto->expect<Presence>().opponent, Opponent::present);
  split.playRound(1, 1, {}, 2);
}

// A player relayed to a room of the other instance stays on its one connection while both
// instances renew their leases, and plays on after them.
TEST(SharedRooms, ARelayedPlayerStaysConnectedOverManyBeatsWhileBothInstancesLive) {
  SplitRoom split;
  ASSERT_TRUE(leaseRenewed(split.redis, "east", 4));
  ASSERT_TRUE(leaseRenewed(split.redis, "west", 2));
  EXPECT_FALSE(split.wto->receiveText(200ms)) << "nothing came to the relayed player";
  EXPECT_FALSE(split.nato->receiveText(200ms)) << "the owner's player heard of no leaving";
  const size_t frames = split.wto->frames.size();
  split.playRound(1, 1, {}, 3);
  EXPECT_EQ(split.wto->frames.size(), frames + 3) << "on the same connection";
}

}  // namespace
