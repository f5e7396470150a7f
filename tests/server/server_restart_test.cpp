// A player who loses the connection, and a server that is killed: the war goes on where
// it was, from the seat's token and the server's store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

// A new connection resumes the seat: it gets where the war stands, then the presence.
Resumed resumeSeat(std::unique_ptr<TestClient>& client, unsigned short port, const SeatedPair& pair,
                   int seat) {
  client = std::make_unique<TestClient>(port);
  client->send(Resume{pair.room, seat, pair.tokens[seat - 1]});
  Resumed resumed = client->expect<Resumed>();
  client->expect<Presence>();
  return resumed;
}

TEST(ServerRestart, RoomsComeBackFromTheStoreAndTheWarGoesOnWhereItWas) {
  ServerProcess server;
  SeatedPair pair(server.port()), other(server.port());
  const PlanBody nato = screenPlan(1, {}, 0), wto = screenPlan(2, {}, 1);
  pair.nato->send(Plan{1, 1, nato});
  pair.nato->expect<PlanAccepted>();

  server.restart();  // killed at once, then started again on the same port and store
  EXPECT_EQ(server.roomsAtStart(), 2);
  EXPECT_TRUE(pair.nato->closedByServer());
  Resumed resumed = resumeSeat(pair.nato, server.port(), pair, 1);
  EXPECT_EQ(resumed.phase, Phase::planning);
  EXPECT_EQ(resumed.minePlan, nato) << "a plan sent stays sent";
  EXPECT_FALSE(resumed.opponentSent);
  resumed = resumeSeat(pair.wto, server.port(), pair, 2);
  EXPECT_TRUE(resumed.opponentSent);
  EXPECT_FALSE(resumed.minePlan);
  EXPECT_EQ(pair.nato->expect<Presence>().opponent, Opponent::present);

  pair.wto->send(Plan{1, 1, wto});
  pair.wto->expect<PlanAccepted>();
  const Reveal reveal = pair.wto->expect<Reveal>();
  EXPECT_EQ(reveal.deaths, expectedDeaths({}, nato, wto));
  pair.nato->expect<OpponentPlanned>();
  EXPECT_EQ(pair.nato->expect<Reveal>(), reveal);
  pair.nato->send(Answer{1, 1, Reply::yes});
  pair.nato->send(Answer{1, 1, Reply::yes});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn) << "so the first answer is in";

  server.restart();
  resumed = resumeSeat(pair.nato, server.port(), pair, 1);
  EXPECT_EQ(resumed.phase, Phase::answering);
  EXPECT_EQ(resumed.mineAnswer, Reply::yes);
  ASSERT_EQ(resumed.reveals.size(), 1u);
  EXPECT_EQ(resumed.reveals[0], reveal) << "enough to strike again on a machine that lost all";
  resumeSeat(pair.wto, server.port(), pair, 2);
  pair.nato->expect<Presence>();
  pair.wto->send(Answer{1, 1, Reply::yes});
  EXPECT_EQ(pair.nato->expect<Decision>(), (Decision{1, 1, true, 0}));

  const Resumed untouched = resumeSeat(other.wto, server.port(), other, 2);
  EXPECT_EQ(untouched.phase, Phase::planning);
  EXPECT_EQ(untouched.war, 1);
  EXPECT_FALSE(untouched.opponentSent);
}

TEST(ServerRestart, AfterTheGracePeriodThePlayerLeftMayEndTheWar) {
  ServerProcess server({"--grace", "1"});
  SeatedPair pair(server.port());
  pair.wto.reset();
  const Presence away = pair.nato->expect<Presence>();
  EXPECT_EQ(away.opponent, Opponent::away);
  EXPECT_EQ(away.graceLeft, 1);
  pair.nato->send(EndWar{});
  const Error early = pair.nato->expect<Error>();
  EXPECT_EQ(early.code, ErrorCode::outOfTurn);
  EXPECT_NE(early.message.find("The WTO player may come back"), std::string::npos);

  EXPECT_EQ(pair.nato->expect<Presence>(), (Presence{Opponent::away, 0}))
      << "told once it runs out";
  pair.nato->send(EndWar{});
  EXPECT_EQ(pair.nato->expect<Decision>(), (Decision{1, 1, false, 1}));

  const Resumed resumed = resumeSeat(pair.wto, server.port(), pair, 2);
  EXPECT_EQ(resumed.phase, Phase::over);
  EXPECT_EQ(resumed.decision, (Decision{1, 1, false, 1}));
  EXPECT_EQ(pair.nato->expect<Presence>().opponent, Opponent::present);
}

TEST(ServerRestart, ASeatResumedElsewhereClosesItsOlderConnection) {
  ServerProcess server;
  SeatedPair pair(server.port());
  TestClient newer(server.port());
  newer.send(Resume{pair.room, 1, pair.tokens[0]});
  newer.expect<Resumed>();
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::replaced);
  EXPECT_TRUE(pair.nato->closedByServer());
  newer.expect<Presence>();
  newer.send(Plan{1, 1, screenPlan(1, {}, 0)});
  EXPECT_EQ(newer.expect<PlanAccepted>(), (PlanAccepted{1, 1}));
  EXPECT_EQ(pair.wto->expect<Presence>().opponent, Opponent::present);
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));
}

}  // namespace
