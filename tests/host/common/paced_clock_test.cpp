// The game's time paced on real time: the program's steps alone move it, so hurried and at
// its own pace it sees the same moments, only sooner; a wait for input far behind its pace
// takes up the pace's time. The PC's time of day runs with it from the desktop's.
#include "host/common/paced_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double rate = 4, slack = 0.05;

// A host's steps, each carried out as the window does: the game time read and moved on
// by the step, which takes a little real time; once the game is a millisecond ahead of
// its pace, a sleep until the pace gets there, which wakes `late` real seconds after it.
std::vector<double> readings(bool hurried, double late, double& real) {
  PacedClock clock(rate, slack);
  real = 0;
  clock.hurry(hurried, real);
  const double steps[] = {0.0005, 0.0005, 1.0 / 60, 0.25, 0.0005, 1.0, 1.0 / 60, 0.0005};
  std::vector<double> seen;
  for (int pass = 0; pass < 100; ++pass) {
    for (double step : steps) {
      const double game = clock.now(real);
      seen.push_back(game);
      clock.reach(game + step);
      const double wait = clock.realAt(game + step) - real;
      if (wait > 0.001) real += wait + late;
      real += 0.00002;
    }
  }
  return seen;
}

TEST(PacedClock, AHurryChangesOnlyWhenEachMomentComes) {
  // Sleeps that wake late by less than the slack change nothing the program sees.
  for (double late : {0.0, 0.0003, 0.004}) {
    SCOPED_TRACE(late);
    double ownReal = 0, hurriedReal = 0;
    const std::vector<double> own = readings(false, late, ownReal);
    const std::vector<double> hurried = readings(true, late, hurriedReal);
    EXPECT_EQ(hurried, own);
    EXPECT_NEAR(own.back(), 100 * (0.0005 * 4 + 2.0 / 60 + 1.25) - 0.0005, 1e-9);
    EXPECT_NEAR(hurriedReal, ownReal / rate, 0.01 + 800 * late);
  }
}

TEST(PacedClock, OnlyAWaitForInputTakesUpThePacesTime) {
  struct Case {
    const char* name;
    bool hurried, input;   // hurried from game time 1; read in a wait for input
    double reached, real;  // the program's steps reached `reached`; read at `real`
    double game;
  } cases[] = {
      {"on time", false, false, 2, 2, 2},
      {"ahead of the pace: the host sleeps until it", false, false, 2, 1.5, 2},
      {"a busy machine catches up by not sleeping", false, false, 2, 2.5, 2},
      {"hurried on a busy machine", true, false, 2, 1 + 1.0 / 4 + 0.5, 2},
      {"a wait for a key, late by less than the slack", false, true, 2, 2.04, 2},
      {"a real wait for a key", false, true, 2, 9, 9},
      {"a wait for a key, hurried", true, true, 2, 1 + 1.0 / 4 + 0.5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedClock clock(rate, slack);
    EXPECT_DOUBLE_EQ(clock.now(0), 0);
    clock.hurry(c.hurried, 1);  // at game time 1
    clock.reach(c.reached);
    if (c.input) clock.takeUp(c.real);
    EXPECT_DOUBLE_EQ(clock.now(c.real), c.game);
    clock.reach(c.game - 1);
    EXPECT_DOUBLE_EQ(clock.now(c.real), c.game) << "the game time never goes back";
  }
}

TEST(PacedClock, ATakeUpInGrainsEndsOnTheNextWholeGrain) {
  struct Case {
    double real, game;
  } cases[] = {{2.3, 3}, {4, 4}, {5.75, 6}, {1.03, 1}};  // the last within the slack
  for (const Case& c : cases) {
    PacedClock clock(rate, slack);
    clock.now(0);
    clock.reach(1);
    clock.takeUp(c.real, 1.0);
    EXPECT_DOUBLE_EQ(clock.now(c.real), c.game) << c.real;
  }
}

TEST(PacedClock, TheFirstReadingStartsAtThePacesTime) {
  // A host that takes a while to open starts the game where its pace is, not behind it.
  PacedClock clock(rate, slack);
  EXPECT_DOUBLE_EQ(clock.now(0.75), 0.75);
  EXPECT_DOUBLE_EQ(clock.now(3), 0.75);
}

TEST(DayClock, RunsWithTheGameTimeFromTheDesktops) {
  struct Read {
    double game, desktop, real, day;
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
  } cases[] = {
      {"at the game's pace", {{0, 3600, 0, 3600}, {10.25, 3610.25, 10.25, 3610.25}}},
      {"hurried: ahead of the desktop by what it gained",
       {{0, 3600, 0, 3600}, {4, 3601, 1, 3604}, {8, 3602, 2, 3608}}},
      {"the desktop's clock jittering by a moment", {{0, 100, 0, 100}, {5, 105.3, 5, 105}}},
      {"summer time: the desktop an hour on", {{0, 7200, 0, 7200}, {5, 10805, 5, 10805}}},
      {"the game time passing midnight", {{0, 86399, 0, 86399}, {2.5, 1.5, 2.5, 1.5}}},
      {"the desktop passing midnight, hurried", {{0, 86399, 0, 86399}, {8, 1, 2, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayClock clock;
    for (const Read& r : c.reads) EXPECT_NEAR(clock.at(r.game, r.desktop, r.real), r.day, 1e-9);
  }
}

}  // namespace
