#pragma once
// The active page as the device services draw on it: its mode, pixels, text cursor and
// colours. Used by the services' own sources only.
#include <cstdint>
#include <vector>

#include "pc/state.h"

namespace pc {

// The mode, or "Illegal function call" when no graphics mode is set.
const ModeInfo& requireMode();
std::vector<uint8_t>& activePixels();
TextCursor& activeCursor();
void checkColour(int colour);             // raises "Illegal function call" when out of range
int resolveColour(int colour);            // -1 becomes the foreground
void setPixel(int x, int y, int colour);  // clipped
int roundPixel(double v);                 // halves to even
void markChanged();
// Blanks one text cell of the active page (colour index 0).
void eraseCell(int row, int column);

}  // namespace pc
