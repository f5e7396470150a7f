
/*
 * Flies missiles over a hand-made world on a headless host and checks the flight's step, its
 * arrivals, its contact times and the speed of the heads. A test with missiles clears the world,
 * places cities, plans missiles at them and opens the strike screen before it takes a FlightState
 * from startingFlight. Cities come before missiles because planMissile copies the name and
 * position of the city it aims at. Single cycles, whole flights or direct hits then change the
 * shared site and city tables and the screen, which the checks read back.
 */
#include "strike/flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/clock.h"
#include "pc/host.h"
#include "planning/plan_tables.h"
#include "strike/speed_calibration.h"
#include "strike/strike_clock.h"
#include "tests/strike/strike_world.h"
#include "tests/support/fake_host.h"

namespace {

using strike_test::placeCity;
using strike_test::planMissile;
using strike_test::strikeScreen;
using strike_test::visiblePixel;

TEST(StartingFlight, StepFollowsTheCalibrationCountAndACountOfZeroCountsAsOne) {
  struct Case {
    int count;
    float step;
  };
  // The step is 5 / count, held at 1 at most: counts up to 5 give 1, count 10 gives 0.5 and count
  // 27 about 0.185.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 1}, Case{10, 0.5f}, Case{27, 5.0f / 27}}) {
    const FlightState flight = startingFlight(c.count, 100.0f);
    EXPECT_FLOAT_EQ(flight.step, c.step) << "count " << c.count;
    EXPECT_FLOAT_EQ(flight.slowDown, c.step / 32.5f) << "count " << c.count;
    EXPECT_EQ(flight.cycle, 0);
  }
  EXPECT_EQ(startingFlight(10, 100.5f).startSecond, 100) << "halves round to even";
  EXPECT_EQ(startingFlight(10, 101.5f).startSecond, 102);
}

TEST(Flight, HeadThatJumpsPastItsTargetAfterSlowDownsStillArrives) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    // Three cities 16 pixels right of their launch points. The first two missiles strike
    // in cycle 16; their two slow-downs carry the third head to 16.9 pixels, past its
    // target pixel.
    for (int number = 1; number <= 3; ++number) {
      placeCity(3, number, "Aim", 116, 20 * number, 1000);
      planMissile(1, number, 100, 20 * number, 3, number);
    }
    strikeScreen();
    FlightState flight = startingFlight(1, pc::timerSeconds());
    // Counts the calls that return true: cycles 0 to 16 make 17 of them, and the next call finds
    // nothing under way. The limit of 1000 ends the loop should a head miss its target and fly on.
    int cycles = 0;
    while (runFlightCycle(flight) && cycles < 1000) ++cycles;
    EXPECT_EQ(cycles, 17) << "the flight ends one cycle after the arrivals in cycle 16";
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(sites(1, slot).status, 1) << slot;
    // Map row 60 is screen row 220. The marker around x 116 reaches 118, so a lit pixel at 120
    // could only come from a head that flew on.
    EXPECT_EQ(visiblePixel(120, 220), 0) << "no trail beyond the third target's marker";
  });
}

TEST(Flight, LaunchOnTheTargetArrivesInTheFirstCycle) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(2, 1, "Here", 200, 80, 500);
    placeCity(2, 2, "There", 210, 80, 500);
    planMissile(1, 1, 200, 80, 2, 1);
    planMissile(1, 2, 210, 80, 2, 2);
    strikeScreen();
    FlightState flight = startingFlight(10, pc::timerSeconds());
    EXPECT_TRUE(runFlightCycle(flight)) << "both strike in cycle 0 and count as flying";
    EXPECT_EQ(sites(1, 1).status, 1);
    EXPECT_EQ(sites(1, 2).status, 1);
    // One hit halves the 500 inhabitants.
    EXPECT_EQ(cities(2, 1).survivors, 250);
    EXPECT_FALSE(runFlightCycle(flight)) << "the next cycle finds nothing under way";
  });
}

TEST(Flight, SlotsWithoutAMissileAreSkipped) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(1, 1, "Rom", 300, 70, 900);
    planMissile(2, 12, 330, 70, 1, 1);
    strikeScreen();
    plotCities();
    FlightState flight = startingFlight(10, pc::timerSeconds());
    runFlight(flight);
    EXPECT_EQ(sites(2, 12).status, 1);
    EXPECT_EQ(sites(1, 1).status, 0);
    // An unused slot keeps the coordinates (0, 0) from clearWorld, which on the screen is the
    // leftmost pixel of row mapTop.
    EXPECT_EQ(visiblePixel(0, mapTop), 0) << "no dot or trail at an empty slot's origin";
    EXPECT_EQ(cities(1, 1).survivors, 450);
  });
  EXPECT_EQ(host.screenText().find("Rom"), 0u);
  EXPECT_EQ(host.screenText().find("Rom", 1), std::string::npos) << "one report line only";
}

TEST(Flight, HitBeforeARoundedUpStartSecondShowsZero) {
  HeadlessHost host;
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(3, 1, "Quito", 100, 100, 64);
    planMissile(1, 1, 90, 100, 3, 1);
    strikeScreen();
    FlightState flight = startingFlight(10, pc::timerSeconds());
    // The start now lies ahead of the timer, so the time since then is negative. It must show as
    // zero, not as a negative time or as nearly a whole day, as a midnight correction would make
    // of it.
    flight.startSecond += 1;  // as if the timer had read x.5 or more at the start
    recordHit(flight, 1, 1);
  });
  EXPECT_NE(host.screenText().find("Contact at T + 0:00 !"), std::string::npos);
}

TEST(Flight, ContactTimeCountsOnAcrossMidnight) {
  HeadlessHost::Options options;
  options.startTimeOfDay = 86399.8;
  HeadlessHost host(options);
  runHeadless(host, [] {
    strike_test::clearWorld();
    placeCity(3, 1, "Lima", 100, 100, 64);
    planMissile(1, 1, 90, 100, 3, 1);
    strikeScreen();
    FlightState flight = startingFlight(10, pc::timerSeconds());
    // 86399.8 rounds up to a whole day, a second the timer does not reach, as it starts again from
    // 0 at midnight.
    EXPECT_EQ(flight.startSecond, 86400);
    pc::sleepSeconds(3);
    // The timer reads about 2.8 here, so a day must be added back: 2.8 - 86400 + 86400. The report
    // drops the fraction and shows 0:02, where rounding would give 0:03.
    EXPECT_NEAR(secondsSince(flight.startSecond), 2.75, 0.1);
    recordHit(flight, 1, 1);
  });
  EXPECT_NE(host.screenText().find("Contact at T + 0:02 !"), std::string::npos);
}

// A machine that polls the clock ten million times a second.
class FastMachine : public FakeHost {
 public:
  void tick() override { now += 1e-7; }
};

TEST(StartingFlight, FastMachineKeepsTheStepAtAFractionOfAPixel) {
  FastMachine fast;
  const int16_t count = calibrateSpeed();
  // In 0.75 s this machine makes 7.5 million polls; divided by 55.875 that is about 134,000, more
  // than an int16_t holds.
  EXPECT_EQ(count, 2000) << "held there, far below the 134,000 the polls would give";
  // The step is 5 / 2000 = 0.0025 pixels, so a head needs 400 cycles for each pixel.
  EXPECT_FLOAT_EQ(cyclesPerSecond(startingFlight(count, 0)), headSpeed * 400);
}

// Virtual seconds a lone missile takes over a route of `length` pixels.
double flightSeconds(int calibrationCount, int length) {
  double seconds = 0;
  HeadlessHost host;
  runHeadless(host, [&] {
    strike_test::clearWorld();
    placeCity(3, 1, "Aim", 100 + length, 100, 1000);
    planMissile(1, 1, 100, 100, 3, 1);
    strikeScreen();
    FlightState flight = startingFlight(calibrationCount, pc::timerSeconds());
    // Read after the setup, so that only runFlight is timed.
    const double start = host.monotonicSeconds();
    runFlight(flight);
    seconds = host.monotonicSeconds() - start;
  });
  return seconds;
}

TEST(Flight, HeadsMoveAtTheSameSpeedWhateverTheCalibration) {
  // The head lands on the target pixel half a pixel short of it.
  const double expected = 119.5 / headSpeed;
  // The steps are 0.5, about 0.185 and 0.005 pixels, so the same route takes from about 239 to
  // about 23,900 cycles in the same time.
  for (int count : {10, 27, 1000}) {
    // Within a clock tick, a frame and the closing cycle of the slowest rate.
    EXPECT_NEAR(flightSeconds(count, 120), expected, 1 / 18.2 + 1 / 60.0 + 0.5 / headSpeed)
        << "count " << count;
  }
}

}  // namespace
