// A war watched over the link on the headless host, with the test speaking for the
// server: wherever the war stands when the watcher comes in, it fights on the screen
// exactly the strikes revealed from then on (and one revealed but not yet answered), and
// ends with the war.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/headless/run_headless.h"
#include "planning/match_key.h"
#include "planning/plan_tables.h"
#include "protocol/codec.h"
#include "shell/network_plan.h"
#include "shell/program.h"
#include "shell/war.h"
#include "strike/casualties.h"
#include "strike/strike_outcome.h"
#include "tests/support/game_folder.h"
#include "tests/support/link_peer.h"
#include "tests/wars/checkpoint_host.h"
#include "tests/wars/network_scripts.h"

namespace {

using namespace protocol;
using network_scripts::launchCities;
using network_scripts::targetCities;

PlanBody planOf(int seat, int round) {
  PlanBody plan;
  for (int k = 0; k < 10; ++k) {
    plan.sites.push_back({seat, firstCityWithKey(seat, matchKey(launchCities(seat, round)[k]))});
  }
  for (int slot = 0; slot < 15; ++slot) {
    const ::CityRef city = firstCityOnAnySide(matchKey(targetCities(seat)[slot]));
    plan.targets[slot] = protocol::CityRef{city.side, city.number};
  }
  return plan;
}

// Both rounds of a war with the totals the game's own strike code counts; the world is
// left whole again.
std::array<Reveal, 2> bothRounds() {
  std::array<Reveal, 2> reveals;
  for (int round = 1; round <= 2; ++round) {
    Reveal& reveal = reveals[round - 1];
    reveal = {1, round, {planOf(1, round), planOf(2, round)}, {}};
    enterRevealedPlans(reveal);
    resolveStrike();
    resetPlanTables();
    reveal.deaths = {sideDeaths(1), sideDeaths(2), sideDeaths(3)};
  }
  resetWorld();
  return reveals;
}

struct Case {
  const char* name;
  Phase phase;
  int round;
  int revealed;  // the reveals in the watcher's account
  // What the server says next: "r1", "r2", "yes", "end"; "r1+" is round 1 with totals
  // one death off the game's.
  std::vector<std::string> then;
  std::string script;
};

TEST(WatchedWar, FightsExactlyTheStrikesRevealedFromWhereTheWarStands) {
  const std::string strike = network_scripts::strike();
  const std::string serversTotals = "expect The server's totals:\nkey enter\n";
  const Case cases[] = {
      {"from the start", Phase::planning, 1, 0, {"r1", "yes", "r2"}, strike + strike},
      {"with the first strike revealed, at the question",
       Phase::answering,
       1,
       1,
       {"yes", "r2"},
       strike + strike},
      {"in the second round", Phase::planning, 2, 1, {"r2"}, strike},
      {"from the start to a war ended at the question",
       Phase::planning,
       1,
       0,
       {"r1", "end"},
       strike},
      {"after the war", Phase::over, 2, 2, {}, ""},
      {"a strike whose totals differ from the server's",
       Phase::planning,
       1,
       0,
       {"r1+", "end"},
       strike + serversTotals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder folder;
    LinkPeer peer(0);
    HeadlessHost::Options options;
    options.seed = 1;
    options.limitSeconds = 1200;
    options.link = &peer;
    CheckpointHost host(options);
    host.at("Connecting to the server.", [&] {
      const std::array<Reveal, 2> rounds = bothRounds();
      Watching told{"K7QM-2XPA", 1, c.round, c.phase, {}, std::nullopt};
      for (int k = 0; k < c.revealed; ++k) told.reveals.push_back(rounds[k]);
      peer.say(encode(told));
      double at = pc::host().monotonicSeconds();
      for (const std::string& step : c.then) {
        at += 5;
        Reveal offRound = rounds[0];
        ++offRound.deaths[0];
        if (step == "r1") peer.say(encode(rounds[0]), at);
        if (step == "r1+") peer.say(encode(offRound), at);
        if (step == "r2") peer.say(encode(rounds[1]), at);
        if (step == "yes") peer.say(encode(Decision{1, 1, true, 0}), at);
        if (step == "end") peer.say(encode(Decision{1, 1, false, 2}), at);
      }
    });
    host.setScript(c.script);
    EXPECT_EQ(runHeadless(host, runWatchProgram), 0) << host.screenText();
    EXPECT_TRUE(host.scriptFinished()) << host.screenText();
    EXPECT_EQ(host.unreached(), "");
    EXPECT_TRUE(peer.sent.empty()) << "a watcher sends nothing";
  }
}

}  // namespace
