/*
 * Paints the console's rows glyph by glyph into a fresh image of colour indexes. Rows past the
 * 25th are ignored, and missing rows or short ones leave background 0.
 */
#include "host/common/console_image.h"

#include <cstddef>
#include <string>

#include "pc/font.h"

namespace {
constexpr int cellWidth = 8, cellHeight = 16, consoleRows = 25;
}  // namespace

std::vector<uint8_t> consoleImage(const TextConsole& console) {
  std::vector<uint8_t> pixels(static_cast<size_t>(consoleImageWidth) * consoleImageHeight, 0);
  const std::vector<std::string>& rows = console.shownRows();
  for (int row = 0; row < consoleRows && row < static_cast<int>(rows.size()); ++row) {
    const std::string& text = rows[static_cast<size_t>(row)];
    for (int column = 0; column < static_cast<int>(text.size()); ++column) {
      const uint8_t* glyph = pc::fontGlyph(cellHeight, static_cast<uint8_t>(text[column]));
      for (int line = 0; line < cellHeight; ++line) {
        size_t at = static_cast<size_t>(row * cellHeight + line) * consoleImageWidth +
                    static_cast<size_t>(column * cellWidth);
        for (int bit = 0; bit < cellWidth; ++bit) {
          // The top bit is the leftmost pixel.
          if (glyph[line] & (0x80 >> bit)) pixels[at + bit] = consoleForeground;
        }
      }
    }
  }
  return pixels;
}
