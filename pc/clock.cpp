#include "pc/clock.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/state.h"

namespace pc {

float timerSeconds() {
  double seconds = host().secondsSinceMidnight();
  noteBusy();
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
    // Only the sleep without an end waits for the player; a timed one is a pause.
    announceWait(seconds == 0 ? InputWait::key : InputWait::none);
    waitUntil(until, true, presses);
    // The sleep's own poll at its end is no wait of its own.
    noteInputPoll(keyboardState().presses != presses, true);
    announceWait(InputWait::none);
  });
}

}  // namespace pc
