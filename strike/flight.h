#pragma once
// The missiles' flight on the world map: one step per cycle for every missile under
// way, a report line and a slow-down at every hit.
#include <cstdint>

#include "strike/missile_route.h"

// Map row 0 is drawn at this screen row, below the text band.
constexpr int mapTop = 160;

// A missile's head moves this many pixels a second at the starting step, whatever
// the machine and the display rate.
constexpr float headSpeed = 22.0f;

struct FlightState {
  float step = 1;           // pixels every missile advances per cycle
  float slowDown = 0;       // taken off the step at every hit
  int32_t cycle = 0;        // cycle counter; the distance flown is step x cycle
  int32_t startSecond = 0;  // timer reading at the start of the flight, whole seconds
};

// The starting state for a calibration count; a count of 0 counts as 1.
FlightState startingFlight(int calibrationCount, float timerReading);

// Cycles a second that move a head at headSpeed with the starting step.
float cyclesPerSecond(const FlightState& flight);

// Whether slot `slot` of player `player` carries a missile at all.
bool slotHasMissile(int player, int slot);

// Plots every city and every submarine of a missile in its side's colour; leaves 15.
void plotCities();

// Spots of colour 0 on the cities hit earlier in the war.
void markEarlierHits();

// Computes and plots the head of one missile for the current cycle; returns it.
ScreenPoint advanceMissile(const FlightState& flight, int player, int slot);

// The missile of the slot has struck: report, halve the survivors, mark, slow down.
void recordHit(FlightState& flight, int player, int slot);

// One cycle over both players' missiles; false when none was under way.
bool runFlightCycle(FlightState& flight);

// Runs cycles as the clock makes them due, a frame after each batch, until a cycle
// finds no missile under way.
void runFlight(FlightState& flight);
