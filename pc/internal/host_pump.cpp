#include "pc/internal/host_pump.h"

#include "pc/host.h"
#include "pc/state.h"

namespace pc {

namespace {
bool previousPollEmpty = false;
constexpr double pollWait = 0.002;  // how long a polling loop lets the host wait
}  // namespace

void resetInputPolls() {
  previousPollEmpty = false;
}

void serviceHostNow() {
  const double now = host().monotonicSeconds();
  host().service(now, false);
}

void noteInputPoll(bool gotSomething) {
  if (gotSomething) {
    previousPollEmpty = false;
    return;
  }
  double now = host().monotonicSeconds();
  if (previousPollEmpty) {
    host().service(now + pollWait, true);
  } else {
    host().service(now, false);
  }
  previousPollEmpty = true;
}

void waitUntil(double t, bool forInput, uint64_t pressesAtStart) {
  for (;;) {
    if (forInput && keyboardState().presses != pressesAtStart) return;
    double now = host().monotonicSeconds();
    if (now >= t) return;
    host().service(t, forInput);
  }
}

}  // namespace pc
