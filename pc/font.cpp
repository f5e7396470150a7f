/*
 * Picks the table for a cell height and returns one glyph's rows; another height throws
 * std::invalid_argument, which retriedOperation does not catch.
 */
#include "pc/font.h"

#include <stdexcept>
#include <string>

#include "pc/internal/font_data.h"

namespace pc {

const uint8_t* fontGlyph(int cellHeight, uint8_t code) {
  switch (cellHeight) {
    case 8:
      return fontRows8[code];
    case 14:
      return fontRows14[code];
    case 16:
      return fontRows16[code];
    default:
      throw std::invalid_argument("no font of cell height " + std::to_string(cellHeight));
  }
}

}  // namespace pc
