// The line feed: what the game's printed text becomes for speech and screen readers,
// from small programs on the headless host and from a whole war against a golden file.

#include "host/common/line_feed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "host/common/screen_mirror.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;

// Uses the same wording as speech.txt, so one string comparison covers the kind, text and order of
// the announcements.
std::string speechFile(const std::vector<Announcement>& announcements) {
  std::string text;
  for (const Announcement& a : announcements) text += speechFileText(a);
  return text;
}

// Ten names in two columns of five under a heading, as the planning screens list cities.
void printColumns(const std::string& heading, int firstName) {
  // The heading and ten names make the eleven entries that the expected texts call "list 11".
  pc::locate(4, 3);
  pc::printText(heading, true);
  for (int k = 0; k < 10; ++k) {
    // Names go down the first column, then the second: k = 7 lands on row 7, column 21.
    pc::locate(5 + k % 5, 1 + 20 * (k / 5));
    pc::printText("City" + std::to_string(firstName + k) + "          ", true);
  }
}

// One program with the keys it will read and everything it should announce. The whole text is
// compared, so an extra announcement fails as well as a lacking one.
struct FeedCase {
  const char* name;
  std::function<void()> program;
  const char* keys;
  const char* expected;  // speech.txt
};

const FeedCase feedCases[] = {
    {"a prompt, its typed answer with Backspace, then the whole line",
     [] {
       pc::setScreenMode(9);
       pc::locate(5, 10);
       // The prompt comes before any key, each key as it is pressed, and the closing line joins
       // the prompt with what is left of the answer.
       pc::inputLine("Name ", {pc::InputForm::wholeLine, true, false});
     },
     "ab\bc\r", "prompt Name ?\ntyped a\ntyped b\nerased b\ntyped c\nline Name ? ac\n"},
    {"centred lines once each, empty lines and pictures silent",
     [] {
       pc::setScreenMode(8);
       // Neither the box nor the empty line is announced, and the blanks around the title are
       // dropped.
       pc::fillBox(0, 0, 100, 100, 4);
       pc::printText("", true);
       pc::locate(3, 30);
       pc::printText("  Title  ", true);
       pc::printText("Below", true);
     },
     "", "line Title\nline Below\n"},
    {"a line left unfinished counts when printing goes on elsewhere",
     [] {
       pc::setScreenMode(8);
       pc::locate(2, 1);
       // No line end follows, so the text stays open until the printing on row 9 shows that it is
       // complete.
       pc::printText("Half", false);
       pc::locate(9, 1);
       pc::printText("Other", true);
     },
     "", "line Half\nline Other\n"},
    {"a refused single item asks again",
     [] {
       pc::setScreenMode(8);
       pc::locate(5, 1);
       // The comma makes two items where one is wanted. The refused answer is still announced as a
       // line, then the message, then the prompt again.
       pc::inputLine("Who ", {pc::InputForm::singleItem, false, false});
     },
     "a,b\rc\r",
     "prompt Who\ntyped a\ntyped ,\ntyped b\nline Who a,b\nline Redo from start\nprompt Who\n"
     "typed c\nline Who c\n"},
    {"a column layout is one list, headed, and not repeated when redrawn",
     [] {
       pc::setScreenMode(8);
       pc::locate(1, 30);
       pc::printText("Choose", true);
       printColumns("Cities", 1);
       pc::printText("Question", true);
       pc::sleepSeconds(1);
       pc::clearScreen();
       // The same list drawn again is silent although the screen was cleared, while the plain line
       // after it is repeated. The last drawing holds other names and so is announced.
       printColumns("Cities", 1);
       pc::printText("Question", true);
       pc::sleepSeconds(1);
       printColumns("Cities", 11);
     },
     "",
     "line Choose\nlist 11\n  Cities\n  City1\n  City2\n  City3\n  City4\n  City5\n  City6\n"
     "  City7\n  City8\n  City9\n  City10\nline Question\nline Question\nlist 11\n  Cities\n"
     "  City11\n  City12\n  City13\n  City14\n  City15\n  City16\n  City17\n  City18\n  City19\n"
     "  City20\n"},
    {"a list redrawn in another screen mode is announced again",
     [] {
       pc::setScreenMode(8);
       printColumns("Cities", 1);
       // Going to another mode and back is enough for the unchanged list to count as new.
       pc::setScreenMode(9);
       pc::setScreenMode(8);
       printColumns("Cities", 1);
     },
     "",
     "list 11\n  Cities\n  City1\n  City2\n  City3\n  City4\n  City5\n  City6\n  City7\n  City8\n"
     "  City9\n  City10\nlist 11\n  Cities\n  City1\n  City2\n  City3\n  City4\n  City5\n"
     "  City6\n  City7\n  City8\n  City9\n  City10\n"},
    {"seven lines in a column are lines, printed a frame apart they stay lines",
     [] {
       pc::setScreenMode(9);
       // Seven lines printed without a pause are too few for a list. The nine after them would be
       // enough in number, but each waits for a new frame first.
       for (int row = 1; row <= 7; ++row) pc::printText("Row" + std::to_string(row), true);
       for (int row = 8; row <= 16; ++row) {
         pc::waitRetrace();
         pc::printText("Hit" + std::to_string(row), true);
       }
     },
     "",
     "line Row1\nline Row2\nline Row3\nline Row4\nline Row5\nline Row6\nline Row7\nline Hit8\n"
     "line Hit9\nline Hit10\nline Hit11\nline Hit12\nline Hit13\nline Hit14\nline Hit15\n"
     "line Hit16\n"},
    {"a wrapped line overprinted on its first row continues it",
     [] {
       pc::setScreenMode(7);
       pc::locate(5, 1);
       // The text has 45 characters and mode 7 has 40 columns, so the last five go to row 6. The
       // later prints hit columns 1 and 25 of row 5, where "Forty" and "line" stand, and replace
       // them within the same line.
       pc::printText("Forty columns hold this line, and it wraps on", false);
       pc::locate(5, 1);
       pc::printText("FORTY", false);
       pc::locate(5, 25);
       pc::printText("LINE", true);
     },
     "", "line FORTY columns hold this LINE, and it wraps on\n"},
    {"a wrapped echo stepped back into its first row continues it",
     [] {
       pc::setScreenMode(8);
       // Six cells are left on the row, so A to F fill it and G and H wrap. Three Backspaces go
       // back across the row end, and Z takes the place of F.
       pc::locate(10, 75);
       pc::inputLine("", {pc::InputForm::wholeLine, false, false});
     },
     "ABCDEFGH\b\b\bZ\r",
     "typed A\ntyped B\ntyped C\ntyped D\ntyped E\ntyped F\ntyped G\ntyped H\nerased H\n"
     "erased G\nerased F\ntyped Z\nline ABCDEZ\n"},
    {"one row and column printed over eight times is eight lines, not a list",
     [] {
       pc::setScreenMode(9);
       // Each text overwrites the one before at the same place. A list needs entries at different
       // places, so these stay separate lines.
       for (int k = 1; k <= 8; ++k) {
         pc::locate(5, 10);
         pc::printText("Count " + std::to_string(k), true);
       }
     },
     "",
     "line Count 1\nline Count 2\nline Count 3\nline Count 4\nline Count 5\nline Count 6\n"
     "line Count 7\nline Count 8\n"},
    {"a typed blank is a space, and erased characters leave the line",
     [] {
       pc::setScreenMode(8);
       pc::locate(5, 1);
       // The blank is announced by name both when typed and when erased. Two Backspaces leave only
       // "a" for the closing line.
       pc::inputLine("", {pc::InputForm::wholeLine, false, false});
     },
     "a b\b\b\r", "typed a\ntyped space\ntyped b\nerased b\nerased space\nline a\n"},
    {"an answer erased to its first character leaves nothing of it",
     [] {
       pc::setScreenMode(8);
       pc::locate(5, 1);
       // Nothing remains of the answer, and an empty line is not announced, so the text ends with
       // the last erasure.
       pc::inputLine("", {pc::InputForm::wholeLine, false, false});
     },
     "ab\b\b\r", "typed a\ntyped b\nerased b\nerased a\n"},
};

TEST(LineFeed, AnnouncesWhatIsPrintedAndTyped) {
  for (const FeedCase& c : feedCases) {
    HeadlessHost::Options options;
    options.keepAnnouncements = true;
    // A new host for each case, so no open line or remembered list carries over. The keys are
    // queued before the program starts.
    HeadlessHost host(options);
    host.queueKeys(c.keys);
    runHeadless(host, c.program);
    EXPECT_EQ(speechFile(host.announcements()), c.expected) << c.name;
  }
}

TEST(LineFeed, AVoiceNamesATypedBlank) {
  using Kind = Announcement::Kind;
  const struct {
    Announcement announcement;
    const char* spoken;
  } cases[] = {
      {{Kind::typed, {" "}}, "space"},
      {{Kind::erased, {" "}}, "erased space"},
      {{Kind::typed, {"x"}}, "x"},
      {{Kind::line, {" "}}, " "},  // only a key is named
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spokenText(c.announcement), c.spoken) << speechFileText(c.announcement);
  }
}

// The mirror reads back only printed cells: a cleared row and a picture add nothing.
TEST(ScreenMirror, HoldsThePrintedTextStillOnTheScreen) {
  HeadlessHost host;
  // Filled inside the program, while the screen it describes is there, and compared after the run.
  std::vector<std::string> lines;
  runHeadless(host, [&] {
    pc::setScreenMode(9);
    ScreenMirror mirror;
    // This mirror learns of text only through these calls, so it must be given the same row,
    // column and text as the screen.
    auto print = [&](int row, int column, const std::string& text) {
      pc::locate(row, column);
      mirror.printed(row, column, text);
      pc::printText(text, true);
    };
    // Row 2 covers y 14 to 27, which none of the drawing below touches, so this text alone
    // survives.
    print(2, 5, "Kept text");
    print(4, 1, "Cleared soon");
    print(6, 1, "Drawn over");
    pc::fillBox(0, 200, 639, 300, 14);  // a picture where no text was printed
    // Row 6 covers y 70 to 83, and the line runs through it from 72 to 84.
    pc::drawLine(0, 72, 639, 84, 5);    // ...and over a printed row: no glyph there any more
    pc::drawLine(0, 49, 639, 60, 3);    // ...and over the row about to be cleared
    // These are exactly the pixels of row 4, filled with the background colour, which also removes
    // the line just drawn there.
    pc::fillBox(0, 42, 639, 55, 0);
    lines = mirror.lines();
  });
  EXPECT_EQ(lines, std::vector<std::string>{"Kept text"});
}

// A whole one-player war, with its second strike and the Top 10, as it is announced.
TEST(LineFeed, WholeWarMatchesGolden) {
  GameFolder folder;
  HeadlessHost::Options options;
  // A fixed seed makes the war run the same way each time, without which the golden file could not
  // match.
  options.seed = 1;
  options.keepAnnouncements = true;
  options.outDir = (folder.path() / "out").string();
  HeadlessHost host(options);
  host.setScript(fileText(fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / "nato.script"));
  ASSERT_EQ(runHeadless(host), 0);
  const std::string written = fileText(folder.path() / "out" / "speech.txt");
  // The file is compared with the announcements kept in memory first, so a fault in writing it
  // shows apart from a change in the announcements themselves.
  EXPECT_EQ(written, speechFile(host.announcements())) << "speech.txt holds every announcement";
  expectGoldenText("speech_nato_war", written);
}

}  // namespace
