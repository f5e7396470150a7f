#pragma once
// Letting the host run: delivering input, presenting frames and waiting. Used by the
// device services' own sources only.
#include <cstdint>

#include "pc/host.h"

namespace pc {

// Lets the host deliver input and present a frame now, without waiting.
void serviceHostNow();
// Called after every keyboard or mouse poll. A poll that finds nothing right after
// another empty poll is a program waiting for input, told to the host unless `quiet`.
void noteInputPoll(bool gotSomething, bool quiet = false);
// Tells the host what the program now waits for, when that changed.
void announceWait(InputWait kind);
// The program lets time pass without waiting for input (the clock, a retrace, a tone):
// a polling loop that waited has ended.
void noteBusy();
// Waits until the monotonic time t; with forInput the wait ends early once a key
// press arrives after `pressesAtStart`.
void waitUntil(double t, bool forInput, uint64_t pressesAtStart);

}  // namespace pc
