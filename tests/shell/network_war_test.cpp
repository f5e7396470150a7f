// The war over the link on the headless host, with the test speaking for the server:
// each machine plans its own side, waits for the other's plan, fights the revealed
// plans, and the second-strike question closes on the other machine's end of the war.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/run_headless.h"
#include "planning/match_key.h"
#include "planning/plan_tables.h"
#include "protocol/codec.h"
#include "shell/network_plan.h"
#include "strike/casualties.h"
#include "strike/strike_outcome.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/support/link_peer.h"
#include "tests/wars/checkpoint_host.h"
#include "tests/wars/network_scripts.h"

namespace {

namespace fs = std::filesystem;

using network_scripts::launchCities;
using network_scripts::targetCities;

std::string planScript(int seat, int round = 1) {
  return network_scripts::plan(seat, round);
}

const std::string toTheMenu = network_scripts::toTheWar;
const std::string strikeKeys = network_scripts::strike();
const std::string endAtQuestion = network_scripts::endAtQuestion;
const std::string quit = network_scripts::quit;

// The plan the planning screens make of these names, as the link carries it.
protocol::PlanBody planOf(int seat, int round = 1) {
  // Slots 0 to 9 fill the launch sites, but there are fifteen targets, so slots 10 to 14 aim
  // without a launch city in the plan. Launch names depend on the round, target names on the seat
  // alone.
  protocol::PlanBody plan;
  for (int k = 0; k < 10; ++k) {
    const char* name = launchCities(seat, round)[k];
    plan.sites.push_back({seat, firstCityWithKey(seat, matchKey(name))});
  }
  for (int slot = 0; slot < 15; ++slot) {
    CityRef city = firstCityOnAnySide(matchKey(targetCities(seat)[slot]));
    plan.targets[slot] = protocol::CityRef{city.side, city.number};
  }
  return plan;
}

// The totals the revealed plans leave on the world as it stands; the world is kept.
std::array<long long, 3> deathsAfter(const protocol::Reveal& reveal) {
  // The cities are the same global ones the game under test is using, perhaps in the middle of its
  // war. They are copied first because the strike changes them, and the game must find them
  // unchanged when it fights the reveal itself.
  std::vector<City> saved;
  for (int side = 1; side <= 3; ++side)
    for (int number = 1; number <= cityCount(side); ++number) saved.push_back(cities(side, number));
  enterRevealedPlans(reveal);
  resolveStrike();
  std::array<long long, 3> deaths{sideDeaths(1), sideDeaths(2), sideDeaths(3)};
  // The copy is one flat list, so it has to be read back in the order it was filled: side 2's
  // first city stands at index cityCount(1).
  size_t k = 0;
  for (int side = 1; side <= 3; ++side)
    for (int number = 1; number <= cityCount(side); ++number) cities(side, number) = saved[k++];
  // The plan tables are cleared, not restored as the cities are, so plans entered before the call
  // do not survive it.
  resetPlanTables();
  return deaths;
}

std::string encoded(const protocol::ServerMessage& message) {
  return protocol::encode(message);
}

// The server's part against an other side that plans the names above in both rounds.
struct StandIn {
  StandIn(LinkPeer& peer, int seat) : peer(peer), seat(seat) {}
  LinkPeer& peer;
  int seat;
  double revealAfter = 0;      // virtual seconds from this machine's plan to the reveal
  long long deathsOffset = 0;  // added to the server's NATO total
  bool otherPlans = true;      // false: the other side never plans
  std::optional<std::string> refuseFirstPlan;  // a bad_plan for the first plan
  bool othersAnswer = true;                    // false: the other side never answers
  double decisionAfter = 0;  // virtual seconds from this machine's end of the war to the decision

  void operator()(const std::string& json) {
    protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(json);
    ASSERT_TRUE(decoded.message) << json << ": " << decoded.error.message;
    const double now = pc::host().monotonicSeconds();
    if (const auto* plan = std::get_if<protocol::Plan>(&*decoded.message)) {
      if (refuseFirstPlan) {
        peer.say(encoded(protocol::Error{protocol::ErrorCode::badPlan, *refuseFirstPlan}));
        refuseFirstPlan.reset();
        return;
      }
      peer.say(encoded(protocol::PlanAccepted{plan->war, plan->round}));
      if (!otherPlans) return;
      protocol::Reveal reveal{plan->war, plan->round, {}, {}};
      reveal.plans[seat - 1] = plan->plan;
      reveal.plans[2 - seat] = planOf(3 - seat, plan->round);
      reveal.deaths = deathsAfter(reveal);
      reveal.deaths[0] += deathsOffset;
      peer.say(encoded(reveal), now + revealAfter);
    } else if (const auto* answer = std::get_if<protocol::Answer>(&*decoded.message)) {
      if (answer->reply == protocol::Reply::end) {
        peer.say(encoded(protocol::Decision{answer->war, 1, false, seat}), now + decisionAfter);
      } else if (othersAnswer) {
        peer.say(encoded(protocol::Decision{answer->war, 1, true, 0}));
      }
    } else if (std::holds_alternative<protocol::EndWar>(*decoded.message)) {
      peer.say(encoded(protocol::Decision{1, 1, false, seat}));
    }
  }
};

// What kind of message each sent one is, in order: "plan 1 1", "answer yes", "end_war".
std::vector<std::string> sentKinds(const LinkPeer& peer) {
  // Lets a test compare the whole order of messages; a plan for round 1 of the second war reads
  // "plan 2 1". Undecodable or unexpected messages stay in the list with their JSON, so they break
  // the comparison visibly.
  std::vector<std::string> kinds;
  for (const std::string& json : peer.sent) {
    protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(json);
    if (!decoded.message) {
      kinds.push_back("undecodable " + json);
    } else if (const auto* plan = std::get_if<protocol::Plan>(&*decoded.message)) {
      kinds.push_back("plan " + std::to_string(plan->war) + " " + std::to_string(plan->round));
    } else if (const auto* answer = std::get_if<protocol::Answer>(&*decoded.message)) {
      kinds.push_back(std::string("answer ") + protocol::replyName(answer->reply));
    } else if (std::holds_alternative<protocol::EndWar>(*decoded.message)) {
      kinds.push_back("end_war");
    } else {
      kinds.push_back("other " + json);
    }
  }
  return kinds;
}

int citiesHit() {
  int hit = 0;
  for (int side = 1; side <= 3; ++side)
    for (int number = 1; number <= cityCount(side); ++number) hit += cities(side, number).status;
  return hit;
}

// One game on the headless host with a link to the stand-in.
struct LinkedGame {
  // The other player is present from the start. onSend captures this, so the object must not be
  // moved or copied once it is built.
  explicit LinkedGame(int seat) : peer(seat), standIn(peer, seat), host(options()) {
    peer.presence(pc::LinkPresence::present, 0);
    peer.onSend = [this](const std::string& json) { standIn(json); };
  }
  HeadlessHost::Options options() {
    HeadlessHost::Options o;
    o.seed = 1;
    o.limitSeconds = 1200;
    o.link = &peer;
    return o;
  }
  // Runs the whole script before it returns, so hooks set with at and atGolden, and changes to
  // standIn, must come first. On a non-zero code the last screen is added to the failure.
  int play(const std::string& script) {
    host.setScript(script);
    int code = runHeadless(host);
    if (code != 0) ADD_FAILURE() << "the screen at the end:\n" << host.screenText();
    return code;
  }
  // Members are built in this order. standIn and host both refer to peer, and options() takes its
  // address while host is being initialised, so peer must stay ahead of them; on destruction host
  // goes first.
  GameFolder folder;
  LinkPeer peer;
  StandIn standIn;
  CheckpointHost host;
};

TEST(NetworkWar, NatoPlansItsOwnSideWaitsAndFightsBothStrikes) {
  LinkedGame game(1);
  game.standIn.revealAfter = 5;
  game.host.atGolden("Waiting for the WTO's plan", "network_waiting_nato");
  // The same plans fought at one keyboard leave the same hits, times and totals.
  std::string firstTotals;
  game.host.at("Total Neatral Deaths are", [&] { firstTotals = game.host.screenText(); });
  int hitAtQuestion = 0;
  game.host.at("Proceed with second strike ?", [&] { hitAtQuestion = citiesHit(); });
  // Starts at -1 so that a hook that never ran cannot pass for zero hits.
  int hitAtMenu = -1;
  game.host.at("Enter number of option", [&] { hitAtMenu = citiesHit(); });
  EXPECT_EQ(game.play(toTheMenu + planScript(1) + "expect Waiting for the WTO's plan\n" +
                      strikeKeys + "expect Proceed with second strike ?\nline yes\n" +
                      planScript(1, 2) + strikeKeys + quit),
            0);
  EXPECT_TRUE(game.host.scriptFinished());
  EXPECT_EQ(game.host.unreached(), "");
  std::string atOneKeyboard = fileText(fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "golden" /
                                       "wars_two_players_first_totals.txt");
  EXPECT_EQ(firstTotals + "\n", atOneKeyboard);
  EXPECT_GT(hitAtQuestion, 0);
  EXPECT_EQ(hitAtMenu, 0) << "the war leaves the world untouched";
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "answer yes", "plan 1 2"}));
  protocol::Decoded<protocol::ClientMessage> first =
      protocol::decodeClientMessage(game.peer.sent[0]);
  ASSERT_TRUE(first.message);
  EXPECT_EQ(std::get<protocol::Plan>(*first.message).plan, planOf(1));
}

TEST(NetworkWar, TheWtoTakesTheSecondFiveSubmarinesAndCanEndTheWar) {
  LinkedGame game(2);
  // The hook does nothing; it is here so that unreached() reports this prompt if it never appears.
  game.host.at("launched from PLARB Omsk hit ?", [] {});
  EXPECT_EQ(game.play(toTheMenu + planScript(2) + strikeKeys + endAtQuestion + quit), 0);
  EXPECT_EQ(game.host.unreached(), "");
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "answer end"}));
  protocol::Decoded<protocol::ClientMessage> plan =
      protocol::decodeClientMessage(game.peer.sent[0]);
  ASSERT_TRUE(plan.message);
  EXPECT_EQ(std::get<protocol::Plan>(*plan.message).plan, planOf(2));
}

TEST(NetworkWar, ChoiceThreeAgainIsTheRematchInTheSameRoom) {
  LinkedGame game(1);
  EXPECT_EQ(game.play(toTheMenu + planScript(1) + strikeKeys + endAtQuestion +
                      "expect Enter number of option\nline 3\n" + planScript(1) + strikeKeys +
                      endAtQuestion + quit),
            0);
  EXPECT_TRUE(game.host.scriptFinished());
  EXPECT_EQ(sentKinds(game.peer),
            (std::vector<std::string>{"plan 1 1", "answer end", "plan 2 1", "answer end"}));
}

TEST(NetworkWar, TheOtherPlayersEndOfTheWarClosesTheQuestion) {
  LinkedGame game(1);
  game.host.at("Proceed with second strike ?", [&] {
    // The last 2 is the other seat, so the WTO ends the war two seconds into the question. The
    // script types no answer, so the question has to close by itself.
    game.peer.say(encoded(protocol::Decision{1, 1, false, 2}), pc::host().monotonicSeconds() + 2);
  });
  game.host.atGolden("Press any key to continue.", "network_ended_by_opponent");
  EXPECT_EQ(game.play(toTheMenu + planScript(1) + strikeKeys +
                      "expect The WTO player has ended the war.\nexpect Press any key to "
                      "continue.\nkey enter\n" +
                      quit),
            0);
  EXPECT_TRUE(game.host.scriptFinished());
  EXPECT_EQ(game.host.unreached(), "");
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1"}));
}

TEST(NetworkWar, AYesWaitsForTheOtherAnswerUntilTheOtherEnds) {
  LinkedGame game(2);
  game.standIn.othersAnswer = false;
  game.host.at("Waiting for NATO's answer", [&] {
    game.peer.say(encoded(protocol::Decision{1, 1, false, 1}), pc::host().monotonicSeconds() + 3);
  });
  EXPECT_EQ(game.play(toTheMenu + planScript(2) + strikeKeys +
                      "expect Proceed with second strike ?\nline y\n"
                      "expect The NATO player has ended the war.\nexpect Press any key to "
                      "continue.\nkey enter\n" +
                      quit),
            0);
  EXPECT_EQ(game.host.unreached(), "");
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "answer yes"}));
}

// Once this player has ended the war nothing is awaited of the other: however long the
// server takes to decide, no screen waits for the other player's answer.
TEST(NetworkWar, NoWaitForTheOtherAnswerAfterThisPlayerEndsTheWar) {
  for (int seat : {1, 2}) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    LinkedGame game(seat);
    game.standIn.decisionAfter = 30;
    const std::string waiting =
        seat == 1 ? "Waiting for the WTO's answer" : "Waiting for NATO's answer";
    game.host.at(waiting, [] {});
    EXPECT_EQ(game.play(toTheMenu + planScript(seat) + strikeKeys + endAtQuestion + quit), 0);
    EXPECT_TRUE(game.host.scriptFinished());
    // The checkpoint is taken at any screen that waits with the text on it.
    EXPECT_EQ(game.host.unreached(), waiting + "\n");
    EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "answer end"}));
  }
}

// Esc on a wait for the other player leaves the room for the menu with the world whole
// again where the host lets go of its link; a host that keeps it keeps the wait, since
// the war could not be taken up again.
TEST(NetworkWar, EscOnAWaitForTheOtherPlayerLeavesTheRoomWhereTheHostLetsGo) {
  const std::string esc = "key esc\n", menu = "expect Enter number of option\n";
  struct Case {
    const char* name;
    int seat;
    bool letsGo;
    std::string script;
    std::vector<std::string> sent;
  } cases[] = {
      {"the plan",
       1,
       true,
       toTheMenu + planScript(1) + "expect Waiting for the WTO's plan\n" + esc + menu + quit,
       {"plan 1 1"}},
      {"the answer",
       2,
       true,
       toTheMenu + planScript(2) + strikeKeys +
           "expect Proceed with second strike ?\nline y\nexpect Waiting for NATO's answer\n" + esc +
           menu + quit,
       {"plan 1 1", "answer yes"}},
      {"the plan, the link kept",
       1,
       false,
       toTheMenu + planScript(1) + "expect Waiting for the WTO's plan\n" + esc + strikeKeys +
           endAtQuestion + quit,
       {"plan 1 1", "answer end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedGame game(c.seat);
    game.host.letsGoOfLink = c.letsGo;
    game.standIn.otherPlans = c.seat != 1 || !c.letsGo;
    game.standIn.revealAfter = 30;
    game.standIn.othersAnswer = false;
    EXPECT_EQ(game.play(c.script), 0);
    EXPECT_TRUE(game.host.scriptFinished());
    EXPECT_EQ(sentKinds(game.peer), c.sent);
    if (c.letsGo) {
      EXPECT_EQ(citiesHit(), 0) << "the world is whole again";
    }
  }
}

TEST(NetworkWar, TotalsThatDifferFromTheServersShowTheServers) {
  LinkedGame game(1);
  // One death more is enough to make the NATO totals differ; after a key the war still goes on to
  // the question.
  game.standIn.deathsOffset = 1;
  std::string shown;
  game.host.at("The server's totals:", [&] { shown = game.host.screenText(); });
  EXPECT_EQ(game.play(toTheMenu + planScript(1) + strikeKeys +
                      "expect The server's totals:\nkey enter\n" + endAtQuestion + quit),
            0);
  EXPECT_TRUE(game.host.scriptFinished());
  // NATO's own total plus one; the others as the strike left them.
  EXPECT_NE(shown.find("The server's totals: NATO "), std::string::npos) << shown;
}

TEST(NetworkWar, ThePlayerAwayPastTheGracePeriodLetsTheWarBeEnded) {
  LinkedGame game(1);
  game.standIn.otherPlans = false;
  game.host.at("Waiting for the WTO's plan", [&] {
    double now = pc::host().monotonicSeconds();
    // 90 seconds read as 1:30 on the screen, and 30 seconds later as 1:00. The second report, 90
    // seconds after the first, has 0 left, and from then on E ends the war.
    game.peer.presence(pc::LinkPresence::away, 90, now + 1);
    game.peer.presence(pc::LinkPresence::away, 0, now + 91);
  });
  EXPECT_EQ(game.play(toTheMenu + planScript(1) + "expect The WTO player is connected.\n" +
                      "expect The WTO player is away, 1:30 left to come back.\n"
                      "expect The WTO player is away, 1:00 left to come back.\n"
                      "type e\n"  // not yet: the grace period is still running
                      "expect The WTO player is away. Press E to end the war.\n"
                      "type e\n" +
                      quit),
            0);
  EXPECT_TRUE(game.host.scriptFinished());
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "end_war"}));
}

TEST(NetworkWar, ARefusedPlanIsShownAndPlannedAgain) {
  LinkedGame game(1);
  game.standIn.refuseFirstPlan = "Launch city Bonn is already hit.";
  EXPECT_EQ(
      game.play(toTheMenu + planScript(1) + "expect Launch city Bonn is already hit.\nkey enter\n" +
                planScript(1) + strikeKeys + endAtQuestion + quit),
      0);
  EXPECT_TRUE(game.host.scriptFinished());
  // The second plan keeps war 1 and round 1, since a refused plan does not use up the round.
  EXPECT_EQ(sentKinds(game.peer), (std::vector<std::string>{"plan 1 1", "plan 1 1", "answer end"}));
}

// A machine restarted mid-war learns from the server where the war stands.
TEST(NetworkWar, ARestartedMachineTakesUpTheWarWhereItStands) {
  struct Case {
    const char* name;
    protocol::Phase phase;
    bool planSent;
    std::string script;  // after choice "3"
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"a plan already sent stays sent",
       protocol::Phase::planning,
       true,
       "expect Waiting for the WTO's plan\n" + strikeKeys + endAtQuestion,
       {"answer end"}},
      // The strike revealed while this machine was gone is fought on its screen first.
      {"after the first strike, at the question",
       protocol::Phase::answering,
       true,
       strikeKeys + endAtQuestion,
       {"answer end"}},
  };
  for (const Case& c : cases) {
    LinkedGame game(1);
    game.standIn.revealAfter = 2;
    game.host.at("Enter number of option", [&] {
      protocol::Resumed resumed;
      resumed.room = "K7QM-2XPA";
      resumed.seat = 1;
      resumed.war = 1;
      resumed.round = 1;
      resumed.phase = c.phase;
      if (c.planSent) resumed.minePlan = planOf(1);
      if (c.phase == protocol::Phase::answering) {
        protocol::Reveal reveal{1, 1, {planOf(1), planOf(2)}, {}};
        reveal.deaths = deathsAfter(reveal);
        resumed.reveals.push_back(reveal);
      } else {
        // The reveal of the plan sent before the restart.
        protocol::Reveal reveal{1, 1, {planOf(1), planOf(2)}, {}};
        reveal.deaths = deathsAfter(reveal);
        game.peer.say(encoded(reveal), pc::host().monotonicSeconds() + 30);
      }
      game.peer.say(encoded(resumed));
    });
    int hitAtQuestion = 0;
    std::string screens;
    game.host.at("Proceed with second strike ?", [&] { hitAtQuestion = citiesHit(); });
    EXPECT_EQ(game.play(toTheMenu + c.script + quit), 0) << c.name;
    EXPECT_TRUE(game.host.scriptFinished()) << c.name;
    EXPECT_GT(hitAtQuestion, 0) << c.name << ": the first strike's hits are there";
    EXPECT_EQ(sentKinds(game.peer), c.sent) << c.name;
  }
}

}  // namespace
