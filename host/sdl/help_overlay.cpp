/*
 * Computes the help line's geometry without drawing: it chooses the band, then a whole-number
 * scale, and turns the lit font pixels into rectangles.
 */
#include "host/sdl/help_overlay.h"

#include <algorithm>

#include "host/sdl/letterbox.h"
#include "pc/font.h"

namespace {
constexpr int glyphSize = 8;     // the PC's 8 x 8 font
constexpr int smallestBar = 12;  // a bar this tall holds the text at its own size
}  // namespace

HelpLayout layOutHelp(int outputWidth, int outputHeight, const std::string& text) {
  HelpLayout layout;
  if (text.empty() || outputWidth <= 0 || outputHeight <= 0) return layout;
  Viewport view = letterbox(outputWidth, outputHeight);
  int bar = outputHeight - (view.y + view.height);
  int scale = std::max(1, outputHeight / 240);
  if (bar >= smallestBar) {
    // Leaves four pixels of margin: a bar of 28 allows (28 - 4) / 8 = 3, unless the output's
    // height calls for less.
    scale = std::clamp((bar - 4) / glyphSize, 1, scale);
    layout.band = {0, view.y + view.height, outputWidth, bar};
  } else {
    layout.overPicture = true;
    int height = (glyphSize + 4) * scale;
    layout.band = {0, outputHeight - height, outputWidth, height};
  }
  int length = static_cast<int>(text.size());
  // Shrinks the text to the width: 40 characters in 640 pixels allow 640 / 320 = 2. The scale
  // stops at 1, so a longer text starts at the left edge and runs past the right.
  scale = std::max(1, std::min(scale, outputWidth / (glyphSize * length)));
  int left = std::max(0, (outputWidth - glyphSize * scale * length) / 2);
  int top = layout.band.y + (layout.band.h - glyphSize * scale) / 2;
  for (int k = 0; k < length; ++k) {
    const uint8_t* glyph = pc::fontGlyph(glyphSize, static_cast<uint8_t>(text[k]));
    for (int row = 0; row < glyphSize; ++row) {
      for (int column = 0; column < glyphSize;) {
        if (!(glyph[row] & (0x80 >> column))) {
          ++column;
          continue;
        }
        // Neighbouring lit pixels share one rectangle: a row of 0x3C gives a single one, four
        // pixels wide from column 2.
        int run = column;
        while (run < glyphSize && (glyph[row] & (0x80 >> run))) ++run;
        layout.ink.push_back({left + (k * glyphSize + column) * scale, top + row * scale,
                              (run - column) * scale, scale});
        column = run;
      }
    }
  }
  return layout;
}
