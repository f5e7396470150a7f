// What the game tells the host it waits for over a whole war with a mouse: each notice
// in waits.log, and the kind of wait at the screens where the player answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;

// Keeps the screen's text at every notice, beside the log the host writes.
class WaitWatchingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  struct Notice {
    std::string kind, screen;
  };
  void inputAwaited(pc::InputWait kind) override {
    HeadlessHost::inputAwaited(kind);
    const char* names[] = {"none", "key", "line", "pick"};
    notices.push_back({names[static_cast<int>(kind)], screenText()});
  }
  std::vector<Notice> notices;
};

TEST(InputWaits, AWholeWarTellsTheHostEachWaitAtItsScreen) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.seed = 1;
  options.mouse = true;
  options.outDir = (folder.path() / "out").string();
  WaitWatchingHost host(options);
  host.setScript(
      fileText(fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / "two_devices.script"));
  ASSERT_EQ(runHeadless(host), 0);

  // waits.log holds the same notices, a line each: the virtual time and the kind.
  std::istringstream log(fileText(folder.path() / "out" / "waits.log"));
  std::vector<std::string> logged;
  double time = 0, before = 0;
  std::string kind;
  while (log >> time >> kind) {
    EXPECT_GE(time, before);
    before = time;
    logged.push_back(kind);
  }
  ASSERT_EQ(logged.size(), host.notices.size());
  for (size_t k = 0; k < logged.size(); ++k) EXPECT_EQ(logged[k], host.notices[k].kind) << k;
  // A notice is a change: never the same kind twice in a row.
  for (size_t k = 1; k < logged.size(); ++k) EXPECT_NE(logged[k], logged[k - 1]) << k;

  // In order: the first wait after the last checkpoint's whose screen shows the text.
  const std::pair<const char*, const char*> checkpoints[] = {
      {"Version", "key"},                        // the welcome picture waits for any key
      {"Enter number of option", "line"},        // the menu's typed choice
      {"Enter cities to launch from", "pick"},   // NATO: the pointer is shown, the keys polled
      {"Enter cities to launch from", "line"},   // a key typed starts a line
      {"Target Select", "pick"},                 //
      {"Total Neatral Deaths are", "key"},       // the totals wait for any key
      {"Proceed with second strike ?", "line"},  //
      {"Do you really want to quit", "line"},    //
  };
  size_t at = 0;
  for (const auto& [text, expected] : checkpoints) {
    while (at < host.notices.size() && (host.notices[at].kind == "none" ||
                                        host.notices[at].screen.find(text) == std::string::npos))
      ++at;
    ASSERT_LT(at, host.notices.size()) << "no wait at " << text;
    EXPECT_EQ(host.notices[at].kind, expected) << text;
    ++at;
  }
  EXPECT_EQ(host.notices.back().kind, "none") << "the last wait ended";
}

}  // namespace
