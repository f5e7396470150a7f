// Whole wars through the real server between two test clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

// Both plans of a round go in, NATO's first; both seats get the same reveal, whose
// deaths are the game's own count for the plans. Returns the reveal.
Reveal playRound(SeatedPair& pair, int war, int round, const std::vector<Reveal>& earlier,
                 int shift) {
  const PlanBody nato = screenPlan(1, earlier, shift), wto = screenPlan(2, earlier, shift + 1);
  pair.nato->send(Plan{war, round, nato});
  EXPECT_EQ(pair.nato->expect<PlanAccepted>(), (PlanAccepted{war, round}));
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{war, round}));
  pair.wto->send(Plan{war, round, wto});
  EXPECT_EQ(pair.wto->expect<PlanAccepted>(), (PlanAccepted{war, round}));
  EXPECT_EQ(pair.nato->expect<OpponentPlanned>(), (OpponentPlanned{war, round}));
  const Reveal shownNato = pair.nato->expect<Reveal>();
  const Reveal shownWto = pair.wto->expect<Reveal>();
  EXPECT_EQ(pair.nato->frames.back(), pair.wto->frames.back()) << "the same reveal on both";
  EXPECT_EQ(shownNato, shownWto);
  EXPECT_EQ(shownNato.plans[0], nato);
  EXPECT_EQ(shownNato.plans[1], wto);
  EXPECT_EQ(shownNato.deaths, expectedDeaths(earlier, nato, wto));
  EXPECT_GT(shownNato.deaths[0], 0);
  EXPECT_GT(shownNato.deaths[1], 0);
  return shownNato;
}

TEST(ServerWar, AWholeWarWithASecondStrikeThenARematchEndedByOnePlayer) {
  ServerProcess server;
  SeatedPair pair(server.port());
  const Reveal first = playRound(pair, 1, 1, {}, 0);
  pair.wto->send(Answer{1, 1, Reply::yes});
  EXPECT_FALSE(pair.wto->receiveText(200ms)) << "no decision before both have answered";
  pair.nato->send(Answer{1, 1, Reply::yes});
  for (int seat = 1; seat <= 2; ++seat) {
    EXPECT_EQ(pair.seat(seat).expect<Decision>(), (Decision{1, 1, true, 0}));
  }
  const Reveal second = playRound(pair, 1, 2, {first}, 5);
  for (int side = 0; side < 3; ++side) EXPECT_GE(second.deaths[side], first.deaths[side]);

  // War 1 is over after its second strike: an answer is out of turn, a plan for war 2 is
  // the rematch in the world made whole again.
  pair.nato->send(Answer{1, 2, Reply::yes});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn);
  playRound(pair, 2, 1, {}, 9);
  pair.wto->send(Answer{2, 1, Reply::end});
  for (int seat = 1; seat <= 2; ++seat) {
    EXPECT_EQ(pair.seat(seat).expect<Decision>(), (Decision{2, 1, false, 2}));
  }
  pair.nato->send(Answer{2, 1, Reply::yes});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn) << "the war is over for both";
}

// After a war only a plan for round 1 of the next war starts the rematch; any other is out
// of turn and tells the other seat nothing.
TEST(ServerWar, AfterAWarOnlyAPlanForRoundOneOfTheNextWarStartsTheRematch) {
  ServerProcess server;
  SeatedPair pair(server.port());
  playRound(pair, 1, 1, {}, 0);
  pair.nato->send(Answer{1, 1, Reply::end});
  for (int seat = 1; seat <= 2; ++seat) {
    EXPECT_EQ(pair.seat(seat).expect<Decision>(), (Decision{1, 1, false, 1}));
  }
  const PlanBody plan = screenPlan(1, {}, 2);
  const std::vector<std::pair<int, int>> outOfTurn = {{2, 2}, {1, 1}, {1, 2}, {3, 1}};
  for (const auto& [war, round] : outOfTurn) {
    pair.nato->send(Plan{war, round, plan});
    const Error error = pair.nato->expect<Error>();
    EXPECT_EQ(error.code, ErrorCode::outOfTurn) << war << ", " << round;
    EXPECT_EQ(error.message, "War 1 is over; the next plan is for war 2, round 1.");
  }
  EXPECT_FALSE(pair.wto->receiveText(200ms));
  pair.nato->send(Plan{2, 1, plan});
  EXPECT_EQ(pair.nato->expect<PlanAccepted>(), (PlanAccepted{2, 1}));
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{2, 1}));
}

// Nothing of a plan reaches the other seat before both are in: not in the notice that it
// came, not in a resume of the other seat, read as frames from the wire.
TEST(ServerWar, APlanStaysHiddenFromTheOtherSeatUntilBothAreIn) {
  ServerProcess server;
  SeatedPair pair(server.port());
  const PlanBody nato = screenPlan(1, {}, 3);
  pair.nato->send(Plan{1, 1, nato});
  pair.nato->expect<PlanAccepted>();
  EXPECT_EQ(pair.wto->receiveText(), R"({"v":1,"type":"opponent_planned","war":1,"round":1})");
  EXPECT_FALSE(pair.wto->receiveText(300ms));

  TestClient again(server.port());
  again.send(Resume{pair.room, 2, pair.tokens[1]});
  const Resumed resumed = again.expect<Resumed>();
  EXPECT_TRUE(resumed.opponentSent);
  EXPECT_FALSE(resumed.minePlan);
  EXPECT_EQ(again.frames.back().find("sites"), std::string::npos) << again.frames.back();
  EXPECT_EQ(pair.wto->expectError(), ErrorCode::replaced);

  const PlanBody wto = screenPlan(2, {}, 4);
  again.expect<Presence>();
  again.send(Plan{1, 1, wto});
  again.expect<PlanAccepted>();
  EXPECT_EQ(again.expect<Reveal>().plans[0], nato) << "revealed once both are in";
}

}  // namespace
