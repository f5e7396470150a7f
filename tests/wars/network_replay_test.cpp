// A network war between two runners through the real server, recorded on both machines
// and fought again by each: the two records hold the same war, and each replay prints
// the strikes its machine printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "protocol/war_record.h"
#include "tests/server/server_process.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/wars/headless_client.h"
#include "tests/wars/network_scripts.h"
#include "tests/wars/replay_runs.h"

namespace {

namespace fs = std::filesystem;
using namespace network_scripts;

// Two headless runners play a two-strike war through one server, each writing its own record. The
// decoded records are then compared with each other, and each is replayed so that its strike lines
// can be held against those of the live run.
TEST(NetworkWarRecord, BothMachinesRecordTheWarAndReplayWhatTheyShowed) {
  GameFolder scratch{GameFolder::empty};
  ServerProcess server;
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
  const fs::path natoFolder = scratch.path() / "nato", wtoFolder = scratch.path() / "wto";
  prepareGameFolder(natoFolder);
  prepareGameFolder(wtoFolder);
  const std::string natoRecord = (natoFolder / "war.record").string();
  const std::string wtoRecord = (wtoFolder / "war.record").string();

  // plan(1, 2) is seat 1 in round 2 and reads natoSites[1], where Calgary stands in for Bonn, a
  // city the WTO's first plan targets.
  HeadlessClient natoPlayer(
      {natoFolder, url, {"--host", "--record", natoRecord}},
      toTheWar + plan(1) + strike() + yesAtQuestion + plan(1, 2) + strike() + quit, "war");
  // The host goes first because the WTO's --join needs the code of its room.
  const std::string code = natoPlayer.roomCode();
  ASSERT_FALSE(code.empty()) << natoPlayer.file("stderr.txt");
  HeadlessClient wtoPlayer(
      {wtoFolder, url, {"--join", code, "--record", wtoRecord}},
      toTheWar + plan(2) + strike() + yesAtQuestion + plan(2, 2) + strike() + quit, "war");
  ASSERT_EQ(natoPlayer.finish(), 0) << natoPlayer.file("stderr.txt");
  ASSERT_EQ(wtoPlayer.finish(), 0) << wtoPlayer.file("stderr.txt");

  const protocol::DecodedWarRecord nato = protocol::decodeWarRecord(fileText(natoRecord));
  const protocol::DecodedWarRecord wto = protocol::decodeWarRecord(fileText(wtoRecord));
  // Asserted, not expected: the record is dereferenced below.
  ASSERT_TRUE(nato.record) << nato.error;
  ASSERT_TRUE(wto.record) << wto.error;
  EXPECT_EQ(nato.record->kind, protocol::WarKind::network);
  EXPECT_EQ(nato.record->rounds.size(), 2u);
  // Each machine began its strikes at its own time of day; the rest is the server's.
  protocol::WarRecord natoWar = *nato.record, wtoWar = *wto.record;
  // Blanked in the copies, so the comparison covers every other field.
  natoWar.clocks = wtoWar.clocks = {};
  EXPECT_EQ(natoWar, wtoWar);

  for (const HeadlessClient* player : {&natoPlayer, &wtoPlayer}) {
    // A folder of its own keeps the live run's speech.txt for the comparison.
    const fs::path replayOut = player->out().parent_path() / "out-replay";
    const std::string record = (player->out().parent_path() / "war.record").string();
    const RunnerRun replayed = runRunner(
        {"--dir", player->game().string(), "--replay", record, "--out", replayOut.string()});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.errors;
    const std::vector<std::string> shown = strikeLines(player->out());
    // Two empty lists would also be equal, so the count first proves that both strikes were
    // printed live.
    EXPECT_EQ(strikeCount(shown), 2);
    EXPECT_EQ(strikeLines(replayOut), shown) << record;
  }
}

}  // namespace
