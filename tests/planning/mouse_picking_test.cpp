
#include "planning/mouse_picking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"
#include "planning/plan_human.h"
#include "planning/plan_screen.h"
#include "planning/plan_tables.h"
#include "tests/planning/planning_fixture.h"

namespace {

// The pixel in the middle of a text cell of the 640 x 200 mode.
std::string pointAt(int row, int column) {
  return "mouse " + std::to_string(8 * (column - 1) + 4) + " " + std::to_string(8 * (row - 1) + 3) +
         "\n";
}

// A target screen's map with two names listed: Oslo at row 8, column 1 and Bonn
// at row 8, column 17, printed in white on blue.
ScreenNameMap drawTwoNames() {
  pc::setScreenMode(8);
  pc::setColor(15, 1);
  ScreenNameMap map = createScreenNameMap(6, 23);
  const std::pair<int, const char*> names[] = {{1, "Oslo           "}, {17, "Bonn           "}};
  for (const auto& [column, name] : names) {
    pc::locate(8, column);
    pc::printText(name, true);
    mapEntry(map, 8, column) = name;
  }
  return map;
}

std::vector<uint8_t> cellPixels(int row, int column) {
  const pc::DisplayState& display = pc::displayState();
  std::vector<uint8_t> pixels;
  for (int y = 8 * (row - 1); y < 8 * row; ++y) {
    for (int x = 8 * (column - 1); x < 8 * (column - 1) + 128; ++x) {
      pixels.push_back(display.pages[0][static_cast<size_t>(y * 640 + x)]);
    }
  }
  return pixels;
}

struct PickRun {
  int exitCode;
  std::string answer;
  std::vector<uint8_t> before,
      after;  // the first name cell before the clicks and at the end
};

// Calls mousePick over and over, as the planner does, until it picks or the
// script has run out; `untilLimit` keeps polling until the host stops the run.
PickRun pickWith(const std::string& script, bool mouse = true, bool untilLimit = false) {
  HeadlessHost::Options options;
  options.mouse = mouse;
  options.limitSeconds = 10;
  HeadlessHost host(options);
  host.setScript(script);
  PickRun run;
  run.exitCode = runHeadless(host, [&] {
    ScreenNameMap map = drawTwoNames();
    run.before = cellPixels(8, 1);
    mouseReset();
    mouseShow();
    for (int polls = 0; run.answer.empty(); ++polls) {
      if (!untilLimit && host.scriptFinished() && polls > 100) break;
      mousePick(map, run.answer);
    }
  });
  run.after = cellPixels(8, 1);
  return run;
}

TEST(MousePick, TwoClicksOnANameChooseItsFullName) {
  PickRun run = pickWith(pointAt(8, 9) + "click\nclick\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.answer, "Oslo           ");
  EXPECT_EQ(run.after, run.before);  // the highlight is gone again
}

TEST(MousePick, OneClickHighlightsTheWholeCellInverted) {
  PickRun run = pickWith(pointAt(8, 3) + "click\n", true, true);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.answer, "");
  ASSERT_EQ(run.after.size(), run.before.size());
  for (size_t k = 0; k < run.before.size(); ++k) {
    ASSERT_EQ(run.after[k], 15 - run.before[k]) << "pixel " << k;
  }
}

TEST(MousePick, MovingAwayRemovesTheHighlightWithoutAChoice) {
  PickRun moved = pickWith(pointAt(8, 3) + "click\n" + pointAt(8, 20), true, true);
  EXPECT_EQ(moved.exitCode, 3);
  EXPECT_EQ(moved.answer, "");
  EXPECT_EQ(moved.after, moved.before);

  // The other name is highlighted by the next click on it and chosen by the one
  // after.
  PickRun other = pickWith(pointAt(8, 3) + "click\n" + pointAt(8, 20) + "click\nclick\n");
  EXPECT_EQ(other.answer, "Bonn           ");
}

TEST(MousePick, AClickAnywhereInANamesSixteenColumnsPicksIt) {
  const struct {
    const char* what;
    int x;  // a pixel of row 8
    const char* name;
  } cases[] = {
      {"the middle of column 16", 8 * 15 + 4, "Oslo           "},
      {"the last pixel of column 16", 8 * 16 - 1, "Oslo           "},
      {"the first pixel of column 17", 8 * 16, "Bonn           "},
      {"the last pixel of column 32", 8 * 32 - 1, "Bonn           "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PickRun run = pickWith("mouse " + std::to_string(c.x) + " 59\nclick\nclick\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.answer, c.name);
  }
}

// Watches the pointer as each key of a typed answer takes effect.
class PointerWatch : public HeadlessHost {
 public:
  explicit PointerWatch(const Options& options) : HeadlessHost(options) {}
  int keys = 0, keysWithPointer = 0;
  void lineEdited(char character, bool erased) override {
    ++keys;
    if (pc::mouseState().pointerShown) ++keysWithPointer;
    HeadlessHost::lineEdited(character, erased);
  }
};

TEST(MousePick, WithAMouseThePointerIsHiddenWhileAnAnswerIsTyped) {
  HeadlessHost::Options options;
  options.mouse = true;
  options.limitSeconds = 10;
  PointerWatch host(options);
  host.setScript("type Osl\nkey enter\n");
  std::string answer;
  bool shownAfter = false;
  EXPECT_EQ(runHeadless(host,
                        [&] {
                          ScreenNameMap map = drawTwoNames();
                          mouseReset();
                          mouseShow();
                          while (answer.empty()) answer = readAnswer(map, true);
                          shownAfter = pc::mouseState().pointerShown;
                        }),
            0);
  EXPECT_EQ(answer, "Osl");
  EXPECT_EQ(host.keys, 3);
  EXPECT_EQ(host.keysWithPointer, 0) << "the pointer stood over the typed line";
  EXPECT_TRUE(shownAfter) << "the pointer is back once the line is entered";
}

TEST(MousePick, ClicksWhereNoNameIsListedDoNothing) {
  const struct {
    const char* what;
    int row, column;
  } cases[] = {
      {"an empty cell", 9, 5},
      {"a title row", 1, 5},
      {"right of the last listed column", 8, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PickRun run = pickWith(pointAt(c.row, c.column) + "click\nclick\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.answer, "");
    EXPECT_EQ(run.after, run.before);
  }
}

TEST(MousePick, WithoutADriverTheOperationsReportNothing) {
  HeadlessHost host;  // no mouse
  host.setScript(pointAt(8, 3) + "click\nclick\n");
  runHeadless(host, [&] {
    ScreenNameMap map = drawTwoNames();
    EXPECT_EQ(mouseReset(), 0);
    std::string answer;
    while (!host.scriptFinished()) {
      pc::readKey();  // lets the clicks arrive
      MouseStatus status = mouseStatus();
      EXPECT_EQ(status.row + status.column, 0);
      EXPECT_FALSE(status.left);
      EXPECT_EQ(mouseReleases(0).count, 0);
      mousePick(map, answer);
    }
    EXPECT_EQ(answer, "");
  });
}

TEST(MousePick, ThePlannerTakesEveryAnswerFromTheMouse) {
  setSideCities(sideNato, numberedCities("N", 12));
  setSideCities(sideWto, numberedCities("W", 12));
  setSideCities(sideNeutral, numberedCities("Q", 3));
  createPlanTables();
  HeadlessHost::Options options;
  options.mouse = true;
  options.limitSeconds = 30;
  HeadlessHost host(options);
  // The launch list starts N01ville to N11ville down column 1 from row 7; the
  // target screen lists W01ville at row 6, column 1 and Q02ville at row 7,
  // column 49.
  std::string twoClicks = "click\nclick\n";
  std::string script = pointAt(7, 1) + twoClicks + pointAt(7, 1) + twoClicks +
                       "expect N01ville already picked.\n"
                       "key enter\n"
                       "expect You have 9 launch sites left to choose.\n";
  for (int row = 8; row <= 16; ++row) script += pointAt(row, 1) + twoClicks;
  script += pointAt(6, 1) + twoClicks + pointAt(7, 49) + twoClicks;
  host.setScript(script);
  EXPECT_EQ(runHeadless(host, [] { planHuman(1); }), 3);
  for (int slot = 1; slot <= landSlots; ++slot) {
    EXPECT_EQ(sites(1, slot).name, cities(sideNato, slot).name) << "slot " << slot;
  }
  EXPECT_EQ(targets(1, 1).side, sideWto);
  EXPECT_EQ(targets(1, 1).cityNumber, 1);
  EXPECT_EQ(targets(1, 2).side, sideNeutral);
  EXPECT_EQ(targets(1, 2).cityNumber, 2);
  int beeps = 0;
  for (const ToneRecord& tone : host.tones()) beeps += tone.isBeep;
  EXPECT_EQ(beeps, 1);
}

TEST(MousePick, WithAMouseThePlannerTakesClicksAndTypedNamesAlike) {
  setSideCities(sideNato, numberedCities("N", 12));
  setSideCities(sideWto, numberedCities("W", 12));
  setSideCities(sideNeutral, numberedCities("Q", 3));
  createPlanTables();
  HeadlessHost::Options options;
  options.mouse = true;
  options.limitSeconds = 60;
  HeadlessHost host(options);
  std::string twoClicks = "click\nclick\n";
  std::string script = pointAt(7, 1) + twoClicks +                // slot 1 clicked: N01ville
                       "type n02vi\nexpect n02vi\nkey enter\n" +  // slot 2 typed, echoed on row 4
                       pointAt(9, 1) + "click\n" +                // N03ville highlighted ...
                       "line N04ville\n" +          // ... but slot 3 is typed: N04ville
                       pointAt(9, 1) + twoClicks +  // slot 4 clicked: N03ville
                       "line n01ville\n"            // typed again: refused
                       "expect N01ville already picked.\n"
                       "type x\n"         // ends the message and is taken there
                       "key enter\n";     // an empty typed line: asked again
  for (int row = 11; row <= 16; ++row) {  // slots 5 to 10, by turns typed and clicked
    script +=
        row % 2 ? "line N0" + std::to_string(row - 6) + "ville\n" : pointAt(row, 1) + twoClicks;
  }
  script += "expect Target Select\nline w01ville\n" + pointAt(7, 49) + twoClicks;
  host.setScript(script);
  EXPECT_EQ(runHeadless(host, [] { planHuman(1); }), 3);
  const int expected[] = {1, 2, 4, 3, 5, 6, 7, 8, 9, 10};
  for (int slot = 1; slot <= landSlots; ++slot) {
    EXPECT_EQ(sites(1, slot).name, cities(sideNato, expected[slot - 1]).name) << "slot " << slot;
  }
  EXPECT_EQ(targets(1, 1).side, sideWto);
  EXPECT_EQ(targets(1, 1).cityNumber, 1);
  EXPECT_EQ(targets(1, 2).side, sideNeutral);
  EXPECT_EQ(targets(1, 2).cityNumber, 2);
}

// After a refusal, the key that ends "Press any key to continue." starts the typed answer
// without a mouse, as its first key; with a mouse it is taken there, so clicks answer next.
TEST(MousePick, TheKeyThatEndsAMessageStartsTheAnswerOnlyWithoutAMouse) {
  std::string twoClicks = "click\nclick\n";
  std::string clickFirst = pointAt(7, 1) + twoClicks, clickSecond = pointAt(8, 1) + twoClicks;
  const struct {
    const char* what;
    bool mouse;
    std::string pick, goOn;
  } cases[] = {
      {"typed, without a mouse", false, "line N01ville\n", "type N\nline 02ville\n"},
      {"an x, then clicks", true, clickFirst, "type x\n" + clickSecond},
      {"a blank, then clicks", true, clickFirst, "type  \n" + clickSecond},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setSideCities(sideNato, numberedCities("N", 12));
    setSideCities(sideWto, numberedCities("W", 12));
    setSideCities(sideNeutral, numberedCities("Q", 3));
    createPlanTables();
    HeadlessHost::Options options;
    options.mouse = c.mouse;
    options.limitSeconds = 30;
    HeadlessHost host(options);
    host.setScript(c.pick + "expect You have 9 launch sites left to choose.\n" + c.pick +
                   "expect N01ville already picked.\n" + c.goOn);
    EXPECT_EQ(runHeadless(host, [] { planHuman(1); }), 3);
    EXPECT_EQ(sites(1, 1).name, cities(sideNato, 1).name);
    EXPECT_EQ(sites(1, 2).name, cities(sideNato, 2).name);
  }
}

}  // namespace
