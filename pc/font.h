#pragma once
// The PC character set (code page 437) in the three cell heights of the modes.
#include <cstdint>

namespace pc {

// Rows of the glyph for a character code, one byte a row, bit 7 the leftmost pixel.
// cellHeight is 8, 14 or 16.
const uint8_t* fontGlyph(int cellHeight, uint8_t code);

}  // namespace pc
