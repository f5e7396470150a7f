// The script item `on TEXT: ITEM`: the item is carried out whenever the text appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/text_console.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"

namespace {

// Shows `question` on a freshly drawn screen and reads keys until one arrives.
std::string ask(const std::string& question) {
  // Clearing takes the old text off the screen, so the same question drawn again counts as a new
  // appearance.
  pc::clearScreen();
  pc::locate(5, 1);
  pc::printText(question, true);
  std::string key;
  // Each poll gives the host a chance to carry out script items. If nothing answers, the loop is
  // left only when the host ends the run, and the function then never returns.
  while ((key = pc::readKey()).empty()) {
  }
  return key;
}

struct OnRun {
  int exitCode;
  std::string answers;  // the keys each question got, in order
  bool scriptFinished;
};

OnRun runAsking(const std::string& script, const std::vector<std::string>& questions,
                HeadlessHost::Options options = {}) {
  // Replaces whatever limit the caller set, so an unanswered question ends with exit code 3 after
  // 60 simulated seconds.
  options.limitSeconds = 60;
  HeadlessHost host(options);
  host.setScript(script);
  OnRun run{};
  run.exitCode = runHeadless(host, [&] {
    pc::setScreenMode(9);
    // Added one question at a time, so the answers given before a run was cut short are kept. In
    // the first case below that leaves "yy" although "Other?" got nothing.
    for (const std::string& question : questions) run.answers += ask(question);
  });
  run.scriptFinished = host.scriptFinished();
  return run;
}

TEST(HeadlessOn, AnswersItsTextWheneverItAppears) {
  // In the second case the on answers "Again?" with y, "Other?" then meets the expect and gets n,
  // and the third question gets y again. In the third case the first question takes the a, because
  // the on is not yet in force. In the last case the on uses up no delay: y comes at once, and the
  // t held back for 5 s goes to "Other?".
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> questions;
    int exitCode;
    std::string answers;
  } cases[] = {
      {"every appearance, also the same question drawn again at once",
       "on Again?: type y\n",
       {"Again?", "Again?", "Other?", "Again?"},
       3,  // nothing answers "Other?"
       "yy"},
      {"the script's own items wait while the on answers",
       "on Again?: type y\nexpect Other?\ntype n\n",
       {"Again?", "Other?", "Again?"},
       0,
       "yny"},
      {"taken in force only when the script reaches it",
       "type a\non Again?: type y\n",
       {"Again?", "Again?"},
       0,
       "ay"},
      {"the first matching on answers",
       "on Again?: type 1\non Again?: type 2\n",
       {"Again?", "Again?"},
       0,
       "11"},
      {"an on whose text never shows does nothing",
       "on Never shown: type x\ntype a\ntype b\n",
       {"Again?", "Again?"},
       0,
       "ab"},
      {"an after before an on times the item after it",
       "after 5\non Again?: type y\ntype t\n",
       {"Again?", "Other?"},
       0,
       "yt"},
  };
  for (const Case& c : cases) {
    // Each case gets a host of its own, so script position and clock start afresh.
    OnRun run = runAsking(c.script, c.questions);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.answers, c.answers) << c.name;
  }
}

TEST(HeadlessOn, AnItemThatGivesNoInputIsCarriedOutOncePerAppearance) {
  std::filesystem::path out = std::filesystem::temp_directory_path() / "skarnfeld_on_shot";
  // Files left by an earlier run would otherwise satisfy the checks for the shot.
  std::filesystem::remove_all(out);
  HeadlessHost::Options options;
  options.outDir = out.string();
  // The shot is taken once; the program keeps waiting with the question shown, and the
  // run ends at the limit instead of taking shots for ever.
  OnRun run = runAsking("on Again?: shot asked\n", {"Again?"}, options);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_TRUE(std::filesystem::exists(out / "asked.png"));
  EXPECT_TRUE(std::filesystem::exists(out / "asked.txt"));
  std::filesystem::remove_all(out);
}

TEST(HeadlessOn, ReadsTheTextConsoleBeforeAnyMode) {
  HeadlessHost::Options options;
  options.limitSeconds = 60;
  HeadlessHost host(options);
  host.setScript("on Insert the disk: type y\nexpect Ready\ntype z\n");
  std::string answers, shown;
  // Shared by the three waits. It adds to one string, so the order of the answers is checked as
  // well.
  auto waitForKey = [&] {
    std::string key;
    while ((key = pc::readKey()).empty()) {
    }
    answers += key;
  };
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          pc::printText("Insert the disk", true);
                          waitForKey();
                          pc::printText("Insert the disk", true);  // shown again: answered again
                          waitForKey();
                          // Read before the mode is set, since that discards the console's text.
                          shown = host.screenText();
                          pc::setScreenMode(9);  // the console and its text are gone
                          pc::printText("Ready", true);
                          // The old text is gone by now, so the on stays quiet and the script's
                          // own expect and type supply the z.
                          waitForKey();
                        }),
            0);
  EXPECT_EQ(answers, "yyz");
  EXPECT_EQ(shown, "Insert the disk\nInsert the disk\n");
}

TEST(HeadlessOn, TheTextConsoleWrapsLongLinesAndScrolls) {
  struct Case {
    const char* name;
    std::string written;
    std::string shown;
  } cases[] = {
      {"nothing", "", ""},
      {"a line without its end", "Error:", "Error:"},
      {"trailing blanks dropped", "Disk not ready   \nnext", "Disk not ready\nnext"},
      {"81 characters wrap", std::string(81, 'x'), std::string(80, 'x') + "\nx"},
      {"80 and a line end", std::string(80, 'x') + "\n", std::string(80, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    // A new console for each case. The last case shows that a full row wraps only when another
    // character follows: 80 characters and a line end give one line end, not two.
    TextConsole console;
    console.write(c.written);
    EXPECT_EQ(console.text(), c.shown) << c.name;
  }
  TextConsole console;
  // Each row ends with a line end, so after row 30 the cursor stands on an empty row 31. The 25
  // rows kept are 7 to 31, with 24 line ends between them.
  for (int row = 1; row <= 30; ++row) console.write("row " + std::to_string(row) + "\n");
  std::string shown = console.text();
  EXPECT_EQ(shown.substr(0, shown.find('\n')), "row 7") << "25 rows, the last one empty";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 24);
}

}  // namespace
