// What each player's game says it does, passed on through the real server to the other
// seat: once a change, at most once a second, told again to a seat that comes back, and
// forgotten with a connection that is gone.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

TEST(ServerActivity, EachChangeReachesTheOtherSeatAtMostOnceASecondTheLatestLast) {
  ServerProcess server;
  SeatedPair pair(server.port());
  pair.nato->send(Activity{Doing::planning});
  EXPECT_EQ(pair.wto->expect<OpponentActivity>().doing, Doing::planning);
  const auto first = std::chrono::steady_clock::now();
  // The same again is nothing new; of three changes within the second only the last goes on.
  for (Doing doing : {Doing::planning, Doing::sent, Doing::answering, Doing::answered}) {
    pair.nato->send(Activity{doing});
  }
  EXPECT_EQ(pair.wto->expect<OpponentActivity>().doing, Doing::answered);
  EXPECT_GE(std::chrono::steady_clock::now() - first, 900ms) << "a second after the first";
  // The sender hears nothing of its own.
  pair.nato->send(Join{pair.room});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn);
}

TEST(ServerActivity, ASeatComingBackIsToldTheOtherSeatsAndAGoneSeatsIsForgotten) {
  ServerProcess server;
  SeatedPair pair(server.port());
  pair.nato->send(Activity{Doing::sent});
  EXPECT_EQ(pair.wto->expect<OpponentActivity>().doing, Doing::sent);
  pair.wto->send(Activity{Doing::menu});
  EXPECT_EQ(pair.nato->expect<OpponentActivity>().doing, Doing::menu);

  // The WTO's connection goes, and it comes back on a new one: after its presence, NATO's
  // activity. Its own "menu" went with the old connection.
  pair.wto.reset();
  EXPECT_EQ(pair.nato->expect<Presence>().opponent, Opponent::away);
  pair.wto = std::make_unique<TestClient>(server.port());
  pair.wto->send(Resume{pair.room, 2, pair.tokens[1]});
  pair.wto->expect<Resumed>();
  EXPECT_EQ(pair.wto->expect<Presence>().opponent, Opponent::present);
  EXPECT_EQ(pair.wto->expect<OpponentActivity>().doing, Doing::sent);
  EXPECT_EQ(pair.nato->expect<Presence>().opponent, Opponent::present);
  pair.nato = std::make_unique<TestClient>(server.port());
  pair.nato->send(Resume{pair.room, 1, pair.tokens[0]});
  pair.nato->expect<Resumed>();
  EXPECT_EQ(pair.nato->expect<Presence>().opponent, Opponent::present);
  pair.nato->send(Join{pair.room});
  EXPECT_EQ(pair.nato->expectError(), ErrorCode::outOfTurn) << "no activity told of the WTO";
}

TEST(ServerActivity, ASeatIsNeededToSayIt) {
  ServerProcess server;
  TestClient client(server.port());
  client.send(Activity{Doing::menu});
  EXPECT_EQ(client.expectError(), ErrorCode::outOfTurn);
}

}  // namespace
