#include "display/font.h"

// Blank glyphs until the converted console fonts land.
const uint8_t* fontGlyph(int, uint8_t) {
  static const uint8_t blank[16] = {};
  return blank;
}
