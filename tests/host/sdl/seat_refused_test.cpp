// The window whose seat the real server refuses at start-up (no such room, a full room)
// ends with status 5 and says why on standard error every time, though the sound opening
// on its own thread silences standard error for a moment meanwhile.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/server/server_process.h"
#include "tests/server/test_client.h"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game in a window on SDL's dummy video driver, the sound as a player's machine would
// open it; its status and standard error.
std::pair<int, std::string> runWindow(const fs::path& scratch, const std::string& arguments) {
  const std::string home = (scratch / "home").string(), err = (scratch / "err").string();
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER "
      "SDL_VIDEODRIVER=dummy HOME='" +
      home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_STATE_HOME='" + home +
      "/state' '" SKARNFELD_GAME "' --folder '" SKARNFELD_SOURCE_DIR "/data' " + arguments +
      " > /dev/null 2> '" + err + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(err)};
}

TEST(SeatRefused, TheWindowSaysWhyEveryTime) {
  // Twenty joins of a room that does not exist would shut this address out.
  ServerProcess server({"--failed-joins", "0"});
  TestClient nato(server.port()), wto(server.port());
  nato.send(protocol::Create{});
  const std::string full = nato.expect<protocol::Seated>().room;
  wto.send(protocol::Join{full});
  wto.expect<protocol::Seated>();

  const fs::path scratch =
      fs::temp_directory_path() / ("skarnfeld-refused-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string serverOption = "--server 127.0.0.1:" + std::to_string(server.port());
  const std::pair<std::string, std::string> cases[] = {
      {"ZZZZ-ZZZZ", "There is no room ZZZZ-ZZZZ."},
      {full, "Both seats of room " + full + " are taken."},
  };
  for (const auto& [room, reason] : cases) {
    int said = 0;
    for (int run = 0; run < 20; ++run) {
      const auto [status, err] = runWindow(scratch, serverOption + " --join " + room);
      EXPECT_EQ(status, 5) << room;
      if (err.find("skarnfeld: the server refused the seat: " + reason + "\n") != std::string::npos)
        ++said;
    }
    EXPECT_EQ(said, 20) << room << ": the reason in every run";
  }
  fs::remove_all(scratch);
}

}  // namespace
