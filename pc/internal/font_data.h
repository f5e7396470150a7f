#pragma once
// The glyph rows of the PC font per cell height, generated at build time from the
// console fonts (see pc/font.cmake).
#include <cstdint>

namespace pc {

extern const uint8_t fontRows8[256][8];
extern const uint8_t fontRows14[256][14];
extern const uint8_t fontRows16[256][16];

}  // namespace pc
