#pragma once
// Letting the host run: delivering input, presenting frames and waiting. Used by the
// device services' own sources only.
#include <cstdint>

namespace pc {

// Lets the host deliver input and present a frame now, without waiting.
void serviceHostNow();
// Called after every keyboard or mouse poll. A poll that finds nothing right after
// another empty poll is a program waiting for input.
void noteInputPoll(bool gotSomething);
// Waits until the monotonic time t; with forInput the wait ends early once a key
// press arrives after `pressesAtStart`.
void waitUntil(double t, bool forInput, uint64_t pressesAtStart);

}  // namespace pc
