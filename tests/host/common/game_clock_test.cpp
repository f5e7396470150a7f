// The game's clock of a host: hurried while Tab is held, continuous at every press
// and release, and waits and tones mapped back to real time.
#include "host/common/game_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double rate = 4;

struct Change {
  double real;
  bool on;
};
struct Reading {
  double real, game;
};

TEST(GameClock, ReadingsBeforeDuringAndAfterAHurry) {
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<Reading> readings;  // in order, each after the changes up to its time
  } cases[] = {
      {"never hurried", {}, {{0, 0}, {1, 1}, {5.5, 5.5}}},
      {"press at 2, release at 3",
       {{2, true}, {3, false}},
       {{1, 1}, {2, 2}, {2.5, 4}, {3, 6}, {4, 7}}},
      {"pressed from the start", {{0, true}}, {{0, 0}, {1, 4}, {2.5, 10}}},
      {"a second press changes nothing", {{1, true}, {2, true}, {3, false}}, {{3, 9}, {4, 10}}},
      {"a release unpressed changes nothing", {{1, false}}, {{1, 1}, {3, 3}}},
      {"two hurries",
       {{1, true}, {2, false}, {4, true}, {5, false}},
       {{2, 5}, {4, 7}, {4.5, 9}, {5, 11}, {6, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameClock clock(rate);
    size_t next = 0;
    auto changeUntil = [&](double real) {
      for (; next < c.changes.size() && c.changes[next].real <= real; ++next) {
        const Change& change = c.changes[next];
        // Continuous: the reading at the moment of the change is the same on both sides.
        double before = clock.gameAt(change.real);
        clock.hurry(change.on, change.real);
        EXPECT_DOUBLE_EQ(clock.gameAt(change.real), before) << "at " << change.real;
      }
    };
    for (const Reading& r : c.readings) {
      changeUntil(r.real);
      EXPECT_DOUBLE_EQ(clock.gameAt(r.real), r.game) << r.real;
    }
    changeUntil(1e9);
  }
}

TEST(GameClock, TheRateAndWaitsInRealTime) {
  struct Case {
    bool hurried;
    double rate;
    double from, gameWait, realWait;  // a wait of gameWait from game time `from`
  } cases[] = {
      {false, 1, 3, 2, 2},
      {true, rate, 3, 2, 0.5},
      {true, rate, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hurried);
    GameClock clock(rate);
    clock.hurry(c.hurried, 1);
    EXPECT_EQ(clock.hurried(), c.hurried);
    EXPECT_EQ(clock.rate(), c.rate);
    double real = clock.realAt(c.from);
    EXPECT_DOUBLE_EQ(clock.gameAt(real), c.from);
    EXPECT_DOUBLE_EQ(clock.realAt(c.from + c.gameWait) - real, c.realWait);
  }
}

TEST(GameClock, AWaitMeasuredAnewAfterARelease) {
  // A wait to game time 9 begun hurried at real 1 would end at real 3; released at
  // real 2 (game 5), it ends at real 6.
  GameClock clock(rate);
  clock.hurry(true, 1);
  EXPECT_DOUBLE_EQ(clock.realAt(9), 3);
  clock.hurry(false, 2);
  EXPECT_DOUBLE_EQ(clock.realAt(9), 6);
}

TEST(ToneTimeline, TonesLastTheirGameSecondsOverTheRate) {
  struct Tone {
    double changeAt;  // real time of a press (or release) just before the tone; <0 none
    bool hurry;
    double start, seconds;          // game time
    double realStart, realSeconds;  // on the device
  } tones[] = {
      {-1, false, 1, 0.5, 1, 0.5},         // at its own speed
      {-1, false, 1.5, 0.5, 1.5, 0.5},     // back to back
      {2, true, 2, 0.4, 2, 0.1},           // pressed: a quarter as long
      {-1, true, 2.4, 0.4, 2.1, 0.1},      // back to back, hurried
      {-1, true, 4.4, 0.2, 2.6, 0.05},     // after a pause of 2 game seconds, half a real one
      {2.62, false, 4.6, 0.4, 2.65, 0.4},  // released while the last sounds: it follows it
      {-1, false, 6.0, 0.1, 4.14, 0.1},    // a pause after the release keeps its length
  };
  GameClock clock(rate);
  ToneTimeline timeline;
  for (const Tone& t : tones) {
    SCOPED_TRACE(t.start);
    if (t.changeAt >= 0) clock.hurry(t.hurry, t.changeAt);
    RealTone placed = timeline.place(clock, t.start, t.seconds);
    EXPECT_NEAR(placed.start, t.realStart, 1e-9);
    EXPECT_NEAR(placed.seconds, t.realSeconds, 1e-9);
  }
}

}  // namespace
