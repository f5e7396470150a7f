// What a voice says of the line feed's announcements: hit reports short, a listed screen's
// repeated lines once, and a refused answer said.

#include "host/common/spoken_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShortCase {
  const char* printed;
  const char* said;
};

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
}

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
  std::vector<Announcement> typed;
  for (char key : keys) typed.push_back({Announcement::Kind::typed, {std::string(1, key)}});
  typed.push_back(line(printed));
  return typed;
}

// A step of a program: announcements, or a wait for input (no announcements), for an
// answer or not (a key, a pause a key may end).
struct Step {
  std::vector<Announcement> announcements;  // empty: the program waits for input
  bool answerAwaited = true;
};

struct FeedCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> said;  // each step's words, typed keys left out
};

const Step waits{};
const Step pauses{{}, false};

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
    SpokenFeed feed;
    std::vector<std::string> said;
    for (const Step& step : c.steps) {
      if (step.announcements.empty()) {
        for (std::string text : {feed.takeList(), feed.waiting(step.answerAwaited)})
          if (!text.empty()) said.push_back(text);
        continue;
      }
      for (const Announcement& a : step.announcements) {
        std::string text = feed.spoken(a);
        if (a.kind != Announcement::Kind::typed && !text.empty()) said.push_back(text);
      }
    }
    EXPECT_EQ(said, c.said) << c.name;
  }
}

}  // namespace
