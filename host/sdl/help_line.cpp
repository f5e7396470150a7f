/*
 * Reserves the bar under the picture and turns the help text into rectangles of lit pixels for it.
 * The bar's height and the largest text scale both come from helpScale, so they grow together, and
 * pictureViewport gives the picture's place to the layout here as well as to the window.
 */
#include "host/sdl/help_line.h"

#include <algorithm>

#include "pc/font.h"

namespace {
constexpr int glyphSize = 8;  // the PC's 8 x 8 font

// The text's magnification: as tall as a PC text row would be at this output's size.
int helpScale(int outputHeight) {
  // Whole steps only: 480 rows give 2, 700 still 2, and fewer than 240 are held at 1.
  return std::max(1, outputHeight / 240);
}
}  // namespace

int helpBarHeight(int outputHeight) {
  // The glyphs with a margin of two scaled pixels above and below, apart from the picture.
  return (glyphSize + 4) * helpScale(outputHeight);
}

Viewport pictureViewport(int outputWidth, int outputHeight, bool helpBar) {
  return letterbox(outputWidth, outputHeight, helpBar ? helpBarHeight(outputHeight) : 0);
}

HelpLayout layOutHelp(int outputWidth, int outputHeight, const std::string& text) {
  HelpLayout layout;
  if (text.empty() || outputWidth <= 0 || outputHeight <= 0) return layout;
  Viewport view = pictureViewport(outputWidth, outputHeight, true);
  int pictureBottom = view.y + view.height;
  layout.band = {0, pictureBottom, outputWidth, outputHeight - pictureBottom};
  int length = static_cast<int>(text.size());
  // A long text shrinks to fit: 50 characters in 640 x 480 allow 640 / 400 = 1 instead of 2. At
  // scale 1 an even longer one starts at the left edge and runs past the right.
  int scale = std::max(1, std::min(helpScale(outputHeight), outputWidth / (glyphSize * length)));
  int left = std::max(0, (outputWidth - glyphSize * scale * length) / 2);
  int top = layout.band.y + (layout.band.h - glyphSize * scale) / 2;
  inkText(layout.ink, left, top, scale, text);
  return layout;
}

void inkText(std::vector<SDL_Rect>& ink, int left, int top, int scale, const std::string& text) {
  const int length = static_cast<int>(text.size());
  for (int k = 0; k < length; ++k) {
    const uint8_t* glyph = pc::fontGlyph(glyphSize, static_cast<uint8_t>(text[k]));
    for (int row = 0; row < glyphSize; ++row) {
      for (int column = 0; column < glyphSize;) {
        if (!(glyph[row] & (0x80 >> column))) {
          ++column;
          continue;
        }
        // Neighbouring lit pixels share a rectangle: a row of 0x3C gives one from column 2, 4
        // pixels wide before scaling.
        int run = column;
        while (run < glyphSize && (glyph[row] & (0x80 >> run))) ++run;
        ink.push_back({left + (k * glyphSize + column) * scale, top + row * scale,
                       (run - column) * scale, scale});
        column = run;
      }
    }
  }
}
