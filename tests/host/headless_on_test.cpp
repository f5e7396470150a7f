// The script item `on TEXT: ITEM`: the item is carried out whenever the text appears.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/services.h"
#include "host/headless/headless_host.h"

namespace {

// Shows `question` on a freshly drawn screen and reads keys until one arrives.
std::string ask(const std::string& question) {
  clearScreen();
  locate(5, 1);
  printText(question, true);
  std::string key;
  while ((key = readKey()).empty()) {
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
  options.limitSeconds = 60;
  HeadlessHost host(options);
  host.setScript(script);
  OnRun run{};
  run.exitCode = runHeadless(host, [&] {
    setScreenMode(9);
    for (const std::string& question : questions) run.answers += ask(question);
  });
  run.scriptFinished = host.scriptFinished();
  return run;
}

TEST(HeadlessOn, AnswersItsTextWheneverItAppears) {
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
    OnRun run = runAsking(c.script, c.questions);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.answers, c.answers) << c.name;
  }
}

TEST(HeadlessOn, AnItemThatGivesNoInputIsCarriedOutOncePerAppearance) {
  std::filesystem::path out = std::filesystem::temp_directory_path() / "skarnfeld_on_shot";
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

}  // namespace
