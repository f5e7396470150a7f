// A network war between two skarnfeld-headless runners through the compose set of
// container/ (nginx ending TLS in front of two instances sharing Redis), which
// tests/container/compose_test.sh starts and names here: SKARNFELD_CONTAINER_SERVER
// (its https:// address) and SKARNFELD_CONTAINER_CA (the authority of its certificate).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/game_folder.h"
#include "tests/wars/headless_client.h"
#include "tests/wars/network_scripts.h"
#include "tests/wars/war_totals.h"

namespace {

namespace fs = std::filesystem;
using namespace network_scripts;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(ContainerWar, TwoRunnersPlayTwoRoundsThroughTheComposeSet) {
  const std::string server = environment("SKARNFELD_CONTAINER_SERVER");
  const std::string ca = environment("SKARNFELD_CONTAINER_CA");
  if (server.empty() || ca.empty())
    GTEST_SKIP() << "tests/container/compose_test.sh runs this against the compose set";
  GameFolder scratch{GameFolder::empty};
  const auto player = [&](const std::string& name) {
    prepareGameFolder(scratch.path() / name);
    return scratch.path() / name;
  };
  // Both strikes, so that the second round's plans are checked against the first one's
  // losses that the instances keep in Redis; the war ends after it.
  HeadlessClient natoPlayer(
      {player("nato"), server, {"--host", "--ca", ca}},
      toTheWar + plan(1) + strike("first") + yesAtQuestion + plan(1, 2) + strike("second") + quit,
      "war");
  const std::string code = natoPlayer.roomCode(60);
  ASSERT_FALSE(code.empty()) << natoPlayer.file("stderr.txt");
  HeadlessClient wtoPlayer(
      {player("wto"), server, {"--join", server + "/?room=" + code, "--ca", ca}},
      toTheWar + plan(2) + strike("first") + yesAtQuestion + plan(2, 2) + strike("second") + quit,
      "war");
  EXPECT_EQ(natoPlayer.finish(120), 0) << natoPlayer.file("stderr.txt");
  EXPECT_EQ(wtoPlayer.finish(120), 0) << wtoPlayer.file("stderr.txt");
  expectSameStrike(natoPlayer, wtoPlayer, "first", 1);
  expectSameStrike(natoPlayer, wtoPlayer, "second", 2);
}

}  // namespace
