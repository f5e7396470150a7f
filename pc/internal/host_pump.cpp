#include "pc/internal/host_pump.h"

#include "pc/host.h"
#include "pc/state.h"

namespace pc {

namespace {
bool previousPollEmpty = false;
InputWait announced = InputWait::none;  // what the host was last told
constexpr double pollWait = 0.002;      // how long a polling loop lets the host wait
}  // namespace

void resetInputPolls() {
  previousPollEmpty = false;
  announced = InputWait::none;
}

void announceWait(InputWait kind) {
  if (kind == announced) return;
  announced = kind;
  host().inputAwaited(kind);
}

void noteBusy() {
  announceWait(InputWait::none);
}

void serviceHostNow() {
  const double now = host().monotonicSeconds();
  host().service(now, false);
}

void noteInputPoll(bool gotSomething, bool quiet) {
  if (gotSomething) {
    previousPollEmpty = false;
    if (!quiet) announceWait(InputWait::none);
    return;
  }
  double now = host().monotonicSeconds();
  if (previousPollEmpty) {
    // With the pointer shown, a click answers as well as a key.
    if (!quiet) announceWait(mouseState().pointerShown ? InputWait::pick : InputWait::key);
    host().service(now + pollWait, true);
  } else {
    host().service(now, false);
  }
  previousPollEmpty = true;
}

void waitUntil(double t, bool forInput, uint64_t pressesAtStart) {
  if (!forInput) noteBusy();
  for (;;) {
    if (forInput && keyboardState().presses != pressesAtStart) return;
    double now = host().monotonicSeconds();
    if (now >= t) return;
    host().service(t, forInput);
  }
}

}  // namespace pc
