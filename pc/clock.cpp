#include <cmath>
#include <cstring>
#include <limits>

#include "display/error_handling.h"
#include "display/host_interface.h"
#include "display/runtime_error.h"
#include "display/service_state.h"
#include "display/services.h"

float timerSeconds() {
  double seconds = host().secondsSinceMidnight();
  host().tick();
  // The PC clock advances in whole ticks and shows hundredths.
  double ticks = std::floor(seconds * ticksPerSecond);
  double value = std::floor(ticks / ticksPerSecond * 100.0) / 100.0;
  return static_cast<float>(value);
}

void sleepSeconds(int seconds) {
  retriedOperation([&] {
    if (seconds < 0) raiseError(errIllegalFunctionCall);
    uint64_t presses = keyboardState().presses;
    double start = host().monotonicSeconds();
    double until = seconds == 0 ? std::numeric_limits<double>::infinity() : start + seconds;
    waitUntil(until, true, presses);
    noteInputPoll(keyboardState().presses != presses);
  });
}

namespace {
// A 32-bit xorshift generator; any uniform sequence will do for the game.
uint32_t randomState = 0x2545F491u;
}  // namespace

void resetRandom() { randomState = 0x2545F491u; }

float randomUnit() {
  randomState ^= randomState << 13;
  randomState ^= randomState >> 17;
  randomState ^= randomState << 5;
  // 24 bits give every value a float can hold below 1 without rounding up to 1.
  return static_cast<float>(randomState >> 8) / 16777216.0f;
}

void seedRandom(double x) {
  if (auto fixed = host().fixedSeed()) x = *fixed;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  uint32_t state = static_cast<uint32_t>(bits ^ (bits >> 32)) * 2654435761u;
  randomState = state ? state : 0x2545F491u;
  for (int i = 0; i < 8; ++i) randomUnit();
}
