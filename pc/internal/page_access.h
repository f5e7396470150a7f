#pragma once
// Internals shared by the device services' source files.
#include <cstdint>
#include <vector>

#include "display/pc_state.h"

// The mode, or "Illegal function call" when no graphics mode is set.
const ModeInfo& requireMode();
std::vector<uint8_t>& activePixels();
TextCursor& activeCursor();
void checkColour(int colour);  // raises "Illegal function call" when out of range
int resolveColour(int colour);  // -1 becomes the foreground
void setPixel(int x, int y, int colour);  // clipped
int roundPixel(double v);       // halves to even
void markChanged();
// Blanks one text cell of the active page (colour index 0).
void eraseCell(int row, int column);

// Lets the host deliver input and present a frame now, without waiting.
void serviceHostNow();
// Called after every keyboard or mouse poll. A poll that finds nothing right after
// another empty poll is a program waiting for input.
void noteInputPoll(bool gotSomething);
// Waits until the monotonic time t; with forInput the wait ends early once a key
// press arrives after `pressesAtStart`.
void waitUntil(double t, bool forInput, uint64_t pressesAtStart);

void resetServiceState();
void resetErrorHandling();
void resetFiles();
void resetSound();
void resetRandom();
void resetInputPolls();
