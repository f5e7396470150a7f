// What the real server refuses, and that a refusal changes nothing: a wrong plan, a
// wrong token, a full room, malformed, oversized and out-of-turn messages, floods.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/seated_pair.h"
#include "tests/server/server_process.h"
#include "tests/server/war_plans.h"

namespace {

using namespace protocol;
using namespace std::chrono_literals;

struct PlanCase {
  const char* name;
  std::function<void(PlanBody&, const std::vector<Reveal>&)> change;
  std::string message;  // a part of the refusal's message
};

const std::vector<PlanCase> refusedPlans = {
    {"launch city already hit",
     [](PlanBody& plan, const std::vector<Reveal>& earlier) {
       plan.sites[0] = hitLaunchCity(1, earlier);
     },
     "is already hit."},
    {"launch city twice",
     [](PlanBody& plan, const std::vector<Reveal>&) { plan.sites[3] = plan.sites[1]; },
     "is chosen twice."},
    {"launch city of the WTO",
     [](PlanBody& plan, const std::vector<Reveal>&) {
       plan.sites[2] = {2, 1};
     },
     "is not a NATO city."},
    {"target of the own side",
     [](PlanBody& plan, const std::vector<Reveal>&) { plan.targets[12] = plan.sites[0]; },
     "Target 13, "},
    {"too few launch cities",
     [](PlanBody& plan, const std::vector<Reveal>&) {
       plan.sites.pop_back();
       plan.targets[plan.sites.size()].reset();
     },
     "NATO launches from 10 cities; the plan names 9."},
};

// In the second strike, with cities hit in the first: each wrong plan is refused with
// its reason and leaves the round as it was, so that the right plan is then taken.
TEST(ServerRefusal, PlansThePlanningScreensCouldNotMakeAreRefused) {
  ServerProcess server;
  SeatedPair pair(server.port());
  pair.nato->send(Plan{1, 1, screenPlan(1, {}, 0)});
  pair.nato->expect<PlanAccepted>();
  pair.wto->expect<OpponentPlanned>();
  pair.wto->send(Plan{1, 1, screenPlan(2, {}, 1)});
  pair.wto->expect<PlanAccepted>();
  pair.wto->expect<Reveal>();
  pair.nato->expect<OpponentPlanned>();
  const std::vector<Reveal> earlier = {pair.nato->expect<Reveal>()};
  pair.nato->send(Answer{1, 1, Reply::yes});
  pair.wto->send(Answer{1, 1, Reply::yes});
  pair.nato->expect<Decision>();
  pair.wto->expect<Decision>();
  ASSERT_NE(hitLaunchCity(1, earlier).side, 0) << "the first strike hit a NATO city";

  const PlanBody right = screenPlan(1, earlier, 2);
  for (const PlanCase& c : refusedPlans) {
    SCOPED_TRACE(c.name);
    PlanBody wrong = right;
    c.change(wrong, earlier);
    pair.nato->send(Plan{1, 2, wrong});
    const Error error = pair.nato->expect<Error>();
    EXPECT_EQ(error.code, ErrorCode::badPlan);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
  EXPECT_FALSE(pair.wto->receiveText(200ms)) << "the other seat hears nothing of them";
  pair.nato->send(Plan{1, 2, right});
  EXPECT_EQ(pair.nato->expect<PlanAccepted>(), (PlanAccepted{1, 2}));
}

TEST(ServerRefusal, SeatsAreTakenOnlyOnceAndActedForOnlyWithTheirToken) {
  ServerProcess server;
  SeatedPair pair(server.port());
  TestClient third(server.port());
  third.send(Join{pair.room});
  EXPECT_EQ(third.expectError(), ErrorCode::roomFull);
  third.send(Join{"ZZZZ-ZZZZ"});
  EXPECT_EQ(third.expectError(), ErrorCode::noRoom);
  std::string wrong = pair.tokens[1];
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  third.send(Resume{pair.room, 2, wrong});
  EXPECT_EQ(third.expectError(), ErrorCode::badToken);
  third.send(Resume{pair.room, 1, pair.tokens[1]});
  EXPECT_EQ(third.expectError(), ErrorCode::badToken) << "one seat's token is not the other's";
  third.send(Plan{1, 1, screenPlan(1, {}, 0)});
  EXPECT_EQ(third.expectError(), ErrorCode::outOfTurn) << "no seat, no plan";
  EXPECT_FALSE(pair.nato->receiveText(200ms));
  EXPECT_FALSE(pair.wto->receiveText(0ms));
}

// A connection with a seat cannot take up another: the other room's seat and the other
// seat of its own room stay with their players, and this one keeps its own.
TEST(ServerRefusal, ASeatedConnectionResumingAnotherSeatIsOutOfTurnAndKeepsItsSeat) {
  ServerProcess server;
  SeatedPair pair(server.port()), other(server.port());
  const std::vector<std::pair<const char*, Resume>> resumes = {
      {"a seat of another room", Resume{other.room, 1, other.tokens[0]}},
      {"the other seat of its room", Resume{pair.room, 2, pair.tokens[1]}},
  };
  for (const auto& [name, resume] : resumes) {
    pair.nato->send(resume);
    const Error error = pair.nato->expect<Error>();
    EXPECT_EQ(error.code, ErrorCode::outOfTurn) << name;
    EXPECT_EQ(error.message, "This connection holds seat 1 of room " + pair.room + " already.")
        << name;
  }
  EXPECT_FALSE(other.nato->receiveText(200ms)) << "not replaced";
  EXPECT_FALSE(pair.wto->receiveText(0ms)) << "not replaced";
  pair.nato->send(Plan{1, 1, screenPlan(1, {}, 0)});
  EXPECT_EQ(pair.nato->expect<PlanAccepted>(), (PlanAccepted{1, 1}));
  EXPECT_EQ(pair.wto->expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));
  other.nato->send(Plan{1, 1, screenPlan(1, {}, 1)});
  EXPECT_EQ(other.nato->expect<PlanAccepted>(), (PlanAccepted{1, 1}));
}

struct TurnCase {
  const char* name;
  ClientMessage message;
  ErrorCode code;
};

TEST(ServerRefusal, MalformedAndOutOfTurnMessagesAreAnsweredAndTheConnectionStays) {
  ServerProcess server;
  SeatedPair pair(server.port());
  const PlanBody plan = screenPlan(1, {}, 0);
  pair.nato->send(Plan{1, 1, plan});
  pair.nato->expect<PlanAccepted>();
  pair.wto->expect<OpponentPlanned>();
  const std::vector<std::pair<std::string, ErrorCode>> texts = {
      {"{\"v\":1,\"type\":", ErrorCode::badJson},
      {"[]", ErrorCode::badJson},
      {R"({"v":2,"type":"create"})", ErrorCode::badVersion},
      {R"({"v":1,"type":"launch"})", ErrorCode::badType},
      {R"({"v":1,"type":"plan","war":1})", ErrorCode::badMessage},
  };
  for (const auto& [text, code] : texts) {
    pair.nato->sendText(text);
    EXPECT_EQ(pair.nato->expectError(), code) << text;
  }
  const std::vector<TurnCase> turns = {
      {"a second plan", Plan{1, 1, plan}, ErrorCode::outOfTurn},
      {"a plan of another round", Plan{1, 2, plan}, ErrorCode::outOfTurn},
      {"a plan of another war", Plan{2, 1, plan}, ErrorCode::outOfTurn},
      {"an answer while planning", Answer{1, 1, Reply::yes}, ErrorCode::outOfTurn},
      {"a new room while seated", Create{}, ErrorCode::outOfTurn},
      {"ending while the other is here", EndWar{}, ErrorCode::outOfTurn},
  };
  for (const TurnCase& c : turns) {
    pair.nato->send(c.message);
    EXPECT_EQ(pair.nato->expectError(), c.code) << c.name;
  }
  EXPECT_FALSE(pair.wto->receiveText(200ms));
  pair.wto->send(Plan{1, 1, screenPlan(2, {}, 1)});
  pair.wto->expect<PlanAccepted>();
  EXPECT_EQ(pair.wto->expect<Reveal>().plans[0], plan) << "the refusals changed nothing";
}

TEST(ServerRefusal, AnOversizedMessageIsAnsweredAndTheConnectionClosed) {
  ServerProcess server;
  for (size_t size : {std::size_t{8193}, std::size_t{200'000}}) {
    SCOPED_TRACE(size);
    TestClient client(server.port());
    client.sendText(R"({"v":1,"type":"create"})" + std::string(size, ' '));
    if (size < 65536) {
      EXPECT_EQ(client.expectError(), ErrorCode::tooBig);
    }
    EXPECT_TRUE(client.closedByServer());
  }
  TestClient client(server.port());
  std::string limit = R"({"v":1,"type":"create"})";
  limit.resize(maxMessageBytes, ' ');
  client.sendText(limit);
  EXPECT_EQ(client.expect<Seated>().seat, 1) << "8192 bytes are still one message";
}

TEST(ServerRefusal, AFloodOfMessagesClosesThatConnectionAndNoOtherRoom) {
  ServerProcess server;
  SeatedPair flooded(server.port()), calm(server.port());
  for (int k = 0; k < 60; ++k) flooded.nato->send(Answer{1, 1, Reply::yes});
  std::vector<ErrorCode> codes;
  while (std::optional<std::string> text = flooded.nato->receiveText(2s)) {
    codes.push_back(std::get<Error>(*decodeServerMessage(*text).message).code);
  }
  // The create was the first of the connection's messages, the 50th answer is the 51st.
  ASSERT_EQ(codes.size(), 50u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), ErrorCode::outOfTurn), 49);
  EXPECT_EQ(codes.back(), ErrorCode::flood);
  EXPECT_TRUE(flooded.nato->closedByServer());
  EXPECT_EQ(flooded.wto->expect<Presence>().opponent, Opponent::away);

  calm.nato->send(Plan{1, 1, screenPlan(1, {}, 0)});
  calm.nato->expect<PlanAccepted>();
  EXPECT_EQ(calm.wto->expect<OpponentPlanned>(), (OpponentPlanned{1, 1}));
}

TEST(ServerRefusal, AnAddressHoldsOnlyItsShareOfConnections) {
  ServerProcess server({"--per-address", "3"});
  auto first = std::make_unique<TestClient>(server.port());
  TestClient second(server.port()), third(server.port());
  EXPECT_THROW(TestClient{server.port()}, boost::system::system_error);
  first.reset();
  // The server frees the share once it has seen the first connection close.
  std::unique_ptr<TestClient> fourth;
  for (auto deadline = std::chrono::steady_clock::now() + 30s; !fourth;) {
    try {
      fourth = std::make_unique<TestClient>(server.port());
    } catch (const boost::system::system_error&) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the closed connection's share was never freed";
      std::this_thread::sleep_for(20ms);
    }
  }
  fourth->send(Create{});
  EXPECT_EQ(fourth->expect<Seated>().seat, 1);
}

}  // namespace
