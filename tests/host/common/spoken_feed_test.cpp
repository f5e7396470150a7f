// What a voice says of the line feed's announcements: hit reports short, a listed screen's
// repeated lines once, and a refused answer said; and, over a whole war on the headless
// host, the countdown, the replay, the side of each hit, the slots and the help.

#include "host/common/spoken_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/line_feed.h"
#include "host/common/screen_mirror.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"

namespace {

// A printed line and the words shortLine must make of it when no side is passed.
struct ShortCase {
  const char* printed;
  const char* said;
};

// The counts sit on both sides of the rounding limits. Up to 999 thousand they are said in
// thousands, from there in millions with one decimal: 999,400 gives 999 thousand, but 999,700
// rounds up to 1 million, without a ".0"; 12,050,000 gives 12.1 million; 512 and 0 stay as they
// are. Entries 1 and 10 are also picked by index in SaysAHitReportShort, so a new case belongs at
// the end, or those indexes have to move with it.
const ShortCase shortCases[] = {
    {"Kiev            hit!       Contact at T + 0:00 !  1,398,776 dead!", "Kiev, 1.4 million"},
    {"Madrid          hit again! Contact at T + 0:12 !    813,986 additional deaths!",
     "Madrid again, 814 thousand"},
    {"New Orleans     hit again! Contact at T + 0:09 !     97,404 additional deaths!",
     "New Orleans again, 97 thousand"},
    {"Leningrad       hit!       Contact at T + 0:44 !  2,514,000 dead!", "Leningrad, 2.5 million"},
    {"Toronto         hit!       Contact at T + 0:05 !  1,300,000 dead!", "Toronto, 1.3 million"},
    {"Paris           hit!       Contact at T + 0:03 !    999,700 dead!", "Paris, 1 million"},
    {"Perm            hit!       Contact at T + 0:03 !    999,400 dead!", "Perm, 999 thousand"},
    {"Moscow          hit!       Contact at T + 0:02 ! 12,050,000 dead!", "Moscow, 12.1 million"},
    {"Ufa             hit again! Contact at T + 0:30 !        512 additional deaths!",
     "Ufa again, 512"},
    {"Oslo            hit again! Contact at T + 0:19 !          0 additional deaths!",
     "Oslo again, 0"},
    // Lines that are no hit report are said as printed.
    {"Total  NATO  Deaths  are    12,396,382", "Total  NATO  Deaths  are    12,396,382"},
    {"IGNITION !", "IGNITION !"},
    {"Which city should the missiles launched from Amsterdam hit ?",
     "Which city should the missiles launched from Amsterdam hit ?"},
    {"Kiev            hit!       Contact at T + 0:00 !",
     "Kiev            hit!       Contact at T + 0:00 !"},
};

TEST(SpokenFeed, SaysAHitReportShort) {
  for (const ShortCase& c : shortCases) EXPECT_EQ(shortLine(c.printed), c.said) << c.printed;
  // With a side passed, a hit report gets it in front of the city. A line that is no hit report
  // comes back unchanged, since a side in front of a total would alter what was printed.
  EXPECT_EQ(shortLine(shortCases[1].printed, "NATO"), "NATO Madrid again, 814 thousand");
  EXPECT_EQ(shortLine(shortCases[10].printed, "NATO"), shortCases[10].printed);
}

// An announcement holds a vector of texts; a line or a prompt fills just one, while a list has one
// text for each entry.
Announcement line(const std::string& text) {
  return {Announcement::Kind::line, {text}};
}
Announcement prompt(const std::string& text) {
  return {Announcement::Kind::prompt, {text}};
}
Announcement list(std::vector<std::string> entries) {
  return {Announcement::Kind::list, std::move(entries)};
}

// An answer typed: its characters, then the line that ends it.
std::vector<Announcement> typedLine(const std::string& printed, const std::string& keys) {
  // The closing line is the whole row as printed, which may hold the question too:
  // typedLine("Enter number of option 9", "9") gives one typed key and then the full row. The feed
  // thus has to tell the answer "9" from the row around it.
  std::vector<Announcement> typed;
  for (char key : keys) typed.push_back({Announcement::Kind::typed, {std::string(1, key)}});
  typed.push_back(line(printed));
  return typed;
}

// A step of a program: announcements, or a wait for input (no announcements), for an
// answer or not (a key, a pause a key may end).
struct Step {
  std::vector<Announcement> announcements;  // empty: the program waits for input
  // Read only when announcements is empty; a step that prints something ignores it.
  bool answerAwaited = true;
};

struct FeedCase {
  const char* name;
  std::vector<Step> steps;
  // One flat list for the whole case, in the order said. A step whose words are held back leaves
  // no entry, so a repeat that should be silent shows as an absence here.
  std::vector<std::string> said;  // each step's words, typed keys left out
};

// A wait where an answer is due, as answerAwaited defaults to true. Met right after a typed
// answer, with nothing new printed, it makes the feed refuse that answer.
const Step waits{};
// A wait where no answer is due, such as a pause that a key may end; it must not bring on a
// refusal.
const Step pauses{{}, false};

// A list is held until the program waits: in the first case it is announced second, yet
// "Amsterdam\nBonn" is expected after "You have 2 left.". The next screen repeats "NATO, Enter
// cities", which is left out, so only "You have 1 left." is said. In the refusal case Kiev is
// typed and a wait follows with nothing printed, giving "Not taken: Kiev, not in the list."; the
// second wait in a row adds nothing.
const FeedCase feedCases[] = {
    {"a listed screen says its question before its list, and its slots only what changed",
     {{{line("NATO, Enter cities"), list({"Amsterdam", "Bonn"}), line("You have 2 left.")}},
      waits,
      {typedLine("Amsterdam", "Amsterdam")},
      {{line("NATO, Enter cities"), line("You have 1 left.")}},
      waits,
      {typedLine("Bonn", "Bonn")},
      {{line("Target Select"), list({"Kiev", "Minsk"}), line("Which city from Amsterdam hit ?"),
        line("Now selecting targets for ICBM's")}},
      waits,
      {typedLine("Kiev", "Kiev")},
      {{line("Target Select"), line("Which city from Bonn hit ?"),
        line("Now selecting targets for ICBM's")}},
      waits},
     {"NATO, Enter cities", "You have 2 left.", "Amsterdam\nBonn", "Amsterdam", "You have 1 left.",
      "Bonn", "Target Select", "Which city from Amsterdam hit ?",
      "Now selecting targets for ICBM's", "Kiev\nMinsk", "Kiev", "Which city from Bonn hit ?"}},
    {"after a message screen the slot is said again whole",
     {{{line("NATO, Enter cities"), list({"Amsterdam", "Bonn"}), line("You have 2 left.")}},
      waits,
      {typedLine("Amsterdam", "Amsterdam")},
      {{line("NATO, Enter cities"), line("You have 1 left.")}},
      waits,
      {typedLine("Amsterdam", "Amsterdam")},
      {{line("Amsterdam already picked."), line("Press any key to continue.")}},
      waits,
      {{line("NATO, Enter cities"), line("You have 1 left.")}},
      waits,
      {typedLine("Bonn", "Bonn")},
      {{line("Target Select"), list({"Kiev"})}},
      waits},
     {"NATO, Enter cities", "You have 2 left.", "Amsterdam\nBonn", "Amsterdam", "You have 1 left.",
      "Amsterdam", "Amsterdam already picked.", "Press any key to continue.", "NATO, Enter cities",
      "You have 1 left.", "Bonn", "Target Select", "Kiev"}},
    {"an answer met by nothing new is refused, once, and the list named",
     {{{line("NATO, Enter cities"), list({"Amsterdam", "Bonn"}), line("You have 2 left.")}},
      waits,
      {typedLine("Kiev", "Kiev")},
      waits,
      waits,
      {typedLine("Bonn", "Bonn")},
      {{line("NATO, Enter cities"), line("You have 1 left.")}},
      waits},
     {"NATO, Enter cities", "You have 2 left.", "Amsterdam\nBonn", "Kiev",
      "Not taken: Kiev, not in the list.", "Bonn", "You have 1 left."}},
    {"the same question again, alone or on the same screen, refuses its answer; a new screen "
     "does not",
     {{{line("Main Menu"), line("6. Quit"), prompt("Enter number of option")}},
      waits,
      {typedLine("Enter number of option 9", "9")},
      {{line("Main Menu"), line("6. Quit"), prompt("Enter number of option")}},
      waits,
      {typedLine("Enter number of option 5", "5")},
      {{list({"The Top 10", "1 Anna"})}},
      waits,
      {{line("Main Menu"), line("6. Quit"), prompt("Enter number of option")}},
      waits,
      {typedLine("Enter number of option 6", "6")},
      {{prompt("Do you really want to quit (Y/N) ?")}},
      waits},
     {"Main Menu", "6. Quit", "Enter number of option", "Enter number of option 9",
      "Enter number of option", "Not taken: 9.", "Enter number of option 5", "The Top 10\n1 Anna",
      "Main Menu", "6. Quit", "Enter number of option", "Enter number of option 6",
      "Do you really want to quit (Y/N) ?"}},
    {"a question printed again as a line refuses its answer",
     {{{line("Proceed with second strike ?")}},
      waits,
      {typedLine("y", "y")},
      {{line("Proceed with second strike ?")}},
      waits},
     {"Proceed with second strike ?", "y", "Not taken: y."}},
    {"a strike after the targets says its hits short and its totals whole",
     {{{line("Target Select"), list({"Kiev"}), line("Which city from Bonn hit ?")}},
      waits,
      {typedLine("Kiev", "Kiev")},
      {{line("IGNITION !"),
        line("Kiev            hit!       Contact at T + 0:00 !  1,398,776 dead!"),
        line("Total  NATO  Deaths  are    12,396,382")}},
      waits},
     {"Target Select", "Which city from Bonn hit ?", "Kiev", "Kiev", "IGNITION !",
      "Kiev, 1.4 million", "Total  NATO  Deaths  are    12,396,382"}},
    {"an answer met by a pause that awaits none is not refused, and a later question is new",
     {{{line("Target Select"), list({"Kiev"}), line("Which city from Bonn hit ?")}},
      waits,
      {typedLine("Kiev", "Kiev")},
      pauses,
      pauses,
      waits,
      {{line("IGNITION !")}},
      waits},
     {"Target Select", "Which city from Bonn hit ?", "Kiev", "Kiev", "IGNITION !"}},
};

TEST(SpokenFeed, ShapesWhatIsSaid) {
  for (const FeedCase& c : feedCases) {
    // A new feed for each case, as it remembers earlier screens, lists and answers; within a case
    // that memory has to last from step to step.
    SpokenFeed feed;
    std::vector<std::string> said;
    for (const Step& step : c.steps) {
      if (step.announcements.empty()) {
        // A braced list is evaluated from left to right, so the held list is taken before the feed
        // is told of the wait, the same order Listener::service keeps.
        for (std::string text : {feed.takeList(), feed.waiting(step.answerAwaited)})
          if (!text.empty()) said.push_back(text);
        continue;
      }
      for (const Announcement& a : step.announcements) {
        // Typed keys still go through the feed, which needs them to name a refused answer; only
        // the words it returns for them are dropped.
        std::string text = feed.spoken(a);
        if (a.kind != Announcement::Kind::typed && !text.empty()) said.push_back(text);
      }
    }
    EXPECT_EQ(said, c.said) << c.name;
  }
}

// The headless host heard as the window's speech hears it: its own line feed and mirror,
// the words of a SpokenFeed at each settle (a frame, a wait), beep and wait for a key, in
// the order said.
class Listener : public HeadlessHost {
 public:
  // Passed to helpFor and compared with what was said, so the tests and the listener share one
  // wording.
  static constexpr const char* help = "Press a key to go on";
  // The callback uses words, which is constructed after feed, so it must not run before the
  // constructor is done. It also holds this, so a listener must not be copied or moved.
  explicit Listener(Options options)
      : HeadlessHost(options), feed([this](const Announcement& a) { say(words.spoken(a), a); }) {}
  std::vector<std::string> said;

  // The text goes to the feed, which makes announcements of it, and to the mirror, which is asked
  // only at a beep whether it has any lines.
  void textPrinted(int row, int column, const std::string& text, bool endLine) override {
    HeadlessHost::textPrinted(row, column, text, endLine);
    mirror.printed(row, column, text);
    feed.printed(row, column, text, endLine);
  }
  void lineEdited(char character, bool erased) override {
    HeadlessHost::lineEdited(character, erased);
    feed.edited(character, erased);
  }
  // Kept for service, which is told that the program waits but not for what. The kind therefore
  // has to be reported before the wait is serviced.
  void inputAwaited(pc::InputWait kind) override {
    HeadlessHost::inputAwaited(kind);
    awaited = kind;
  }
  // Only beeps may bring words, and these depend on whether the mirror is empty. They are said at
  // once, without settling the feed first; other tones just go on to the base host.
  void soundTone(double start, int frequency, double seconds, bool isBeep) override {
    if (isBeep) say(words.beeped(mirror.lines().empty()));
    HeadlessHost::soundTone(start, frequency, seconds, isBeep);
  }
  // Settling comes first, so that what was printed before the wait is said before the list, a
  // refusal or the help. Those three belong to a wait for input; a plain delay only settles the
  // feed.
  void service(double until, bool waitingForInput) override {
    feed.settle(waitingForInput);
    if (waitingForInput) {
      say(words.takeList());
      // A line or a pick is an answer that can be refused. A wait for a key counts as none due,
      // like the pauses step in feedCases.
      say(words.waiting(awaited == pc::InputWait::line || awaited == pc::InputWait::pick));
      say(words.helpFor(awaited == pc::InputWait::key ? help : ""));
    }
    HeadlessHost::service(until, waitingForInput);
  }
  // A frame settles the feed too, so text shown between two waits is heard in its place; a held
  // list stays held until a wait for input.
  void waitRetrace() override {
    feed.settle(false);
    HeadlessHost::waitRetrace();
  }

 private:
  // Filters only after the words were formed, so the SpokenFeed has seen the typed and erased keys
  // as well. Words that come from no announcement bring a default one, whose kind must be neither
  // typed nor erased or they would be lost.
  void say(const std::string& text, const Announcement& a = {}) {
    if (!text.empty() && a.kind != Announcement::Kind::typed &&
        a.kind != Announcement::Kind::erased)
      said.push_back(text);
  }
  LineFeed feed;
  ScreenMirror mirror;
  SpokenFeed words;
  pc::InputWait awaited = pc::InputWait::none;
};

// The words said in the whole war as NATO, with its second strike.
const std::vector<std::string>& warHeard() {
  // The war is played once, on the first call, and its words are shared by the tests below, which
  // only read them. They can thus run in any order or alone. A failed run is reported in whichever
  // test called first.
  static const std::vector<std::string> heard = [] {
    GameFolder folder;
    HeadlessHost::Options options;
    // The death counts and hits expected below belong to this seed together with the script;
    // changing either changes them.
    options.seed = 1;
    Listener listener(options);
    listener.setScript(
        fileText(std::filesystem::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / "nato.script"));
    EXPECT_EQ(runHeadless(listener), 0);
    return listener.said;
  }();
  return heard;
}

// Finds an entry equal to the whole text, from `from` on, and returns said.size() if there is
// none, so callers compare with the size. A start past the end is cut back to it, which keeps the
// iterator valid.
size_t indexOf(const std::vector<std::string>& said, const std::string& text, size_t from = 0) {
  auto at =
      std::find(said.begin() + static_cast<long>(std::min(from, said.size())), said.end(), text);
  return static_cast<size_t>(at - said.begin());
}

// Digits only: "1,010,101" is no number here because of its commas. The empty text is ruled out
// first, since all_of is true of it, and the unsigned char keeps codes above 127 valid for
// isdigit.
bool isNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The countdown's seconds are said, 10 to 0, between the last target and the ignition, and
// no bare number anywhere else.
TEST(SpokenFeedWar, CountsTheCountdownDown) {
  const std::vector<std::string>& said = warHeard();
  std::vector<std::string> counted;
  for (int n = 10; n >= 0; --n) counted.push_back(std::to_string(n));
  std::vector<std::string> numbers;
  std::copy_if(said.begin(), said.end(), std::back_inserter(numbers), isNumber);
  std::vector<std::string> twice = counted;
  twice.insert(twice.end(), counted.begin(), counted.end());
  // Equality of the full sequence, 22 entries, also proves that no other bare number was said in
  // the war.
  EXPECT_EQ(numbers, twice) << "two strikes, each counted down";
  size_t ignition = indexOf(said, "IGNITION !");
  ASSERT_GE(ignition, counted.size());
  // The eleven entries right before the first ignition have to be the count itself, with nothing
  // said in between: with the ignition at 40, entries 29 to 39 are compared. The assertion above
  // keeps the start from falling before the first entry.
  EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<long>(ignition - counted.size()),
                                     said.begin() + static_cast<long>(ignition)),
            counted);
}

// Each instant replay is said to end at its last wait, before what follows it.
TEST(SpokenFeedWar, SaysTheReplayEnded) {
  const std::vector<std::string>& said = warHeard();
  const struct {
    size_t strike;       // the replay after this strike, from 0
    const char* before;  // said just after "Replay ended."
  } cases[] = {{0, Listener::help}, {1, Listener::help}};
  // Moves on to the end of the replay just checked, so the second round finds the second replay
  // and not the first again.
  size_t from = 0;
  for (const auto& c : cases) {
    size_t replay = indexOf(said, "Prepare for instant replay !", from);
    ASSERT_LT(replay, said.size()) << "replay " << c.strike;
    size_t town = indexOf(said, "1,010,101", replay);
    size_t ended = indexOf(said, "Replay ended.", replay);
    ASSERT_LT(ended, said.size()) << "replay " << c.strike;
    // A town that was never said has the index said.size(), which no found entry can exceed, so
    // this fails then too.
    EXPECT_GT(ended, town) << "replay " << c.strike << " ends after its town";
    // After the last replay the search finds nothing and gives said.size(), which is greater than
    // ended, so the check holds there as well.
    EXPECT_EQ(indexOf(said, "Prepare for instant replay !", replay + 1) > ended, true)
        << "replay " << c.strike << " ends before the next";
    ASSERT_LT(ended + 1, said.size());
    EXPECT_EQ(said[ended + 1], c.before) << "replay " << c.strike;
    from = ended;
  }
}

// The hits name the side of their city, learnt from the lists of the planning screens.
TEST(SpokenFeedWar, NamesTheSideOfEachHit) {
  const std::vector<std::string>& said = warHeard();
  // The form shortLine gives when a side is passed: side, city, "again" for a later hit, rounded
  // count.
  for (const char* hit : {"WTO Kiev, 1.4 million", "NATO Hamburg, 870 thousand",
                          "NATO Madrid again, 814 thousand", "WTO Leningrad, 2.5 million"})
    EXPECT_LT(indexOf(said, hit), said.size()) << hit;
}

// After each accepted slot only the choice and what changed are said.
TEST(SpokenFeedWar, SaysOnlyWhatASlotChanged) {
  const std::vector<std::string>& said = warHeard();
  const struct {
    const char* answer;
    const char* next;
  } cases[] = {
      {"Amsterdam", "9 left."},
      {"Bonn", "1 left."},
      {"Moscow", "Target for Anchorage ?"},
      {"Bucharest", "Target for SSBN Ohio ?"},
  };
  for (const auto& c : cases) {
    // The first entry that is the bare answer. A list is said as one entry with its cities joined
    // by line ends, so a longer list that holds the city does not match.
    size_t answer = indexOf(said, c.answer);
    // Covers an answer that was never said as well, since its index is then the size itself.
    ASSERT_LT(answer + 1, said.size()) << c.answer;
    EXPECT_EQ(said[answer + 1], c.next) << c.answer;
  }
  EXPECT_EQ(indexOf(said, "You have 10 launch sites left to choose.") < said.size(), true)
      << "the first slot is said whole";
}

// The help for the key that ends the totals comes after all three totals, once.
TEST(SpokenFeedWar, SaysTheHelpAfterTheTotals) {
  const std::vector<std::string>& said = warHeard();
  // Has to match the printed line letter for letter, its spelling and run of spaces included.
  size_t last = indexOf(said, "Total Neatral Deaths are             0");
  ASSERT_LT(last + 1, said.size());
  EXPECT_EQ(said[last + 1], Listener::help);
  EXPECT_LT(indexOf(said, "Total  NATO  Deaths  are    12,396,382"), last);
  // Starts at 1 because each entry is compared with the one before it. The help may come back
  // later in the war, but not twice in a row.
  for (size_t k = 1; k < said.size(); ++k)
    EXPECT_FALSE(said[k] == Listener::help && said[k - 1] == Listener::help) << "at " << k;
}

}  // namespace
