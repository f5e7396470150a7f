/*
 * Fits a 4:3 picture into an output and maps output points back to mode pixels through the
 * resulting rectangle.
 */
#include "host/sdl/letterbox.h"

#include <algorithm>

Viewport letterbox(int outputWidth, int outputHeight, int barBelow) {
  Viewport v;
  int above = outputHeight - std::max(barBelow, 0);
  if (outputWidth <= 0 || above <= 0) return v;
  if (static_cast<long>(outputWidth) * 3 > static_cast<long>(above) * 4) {
    v.height = above;
    v.width = (above * 4 + 1) / 3;
  } else {
    v.width = outputWidth;
    v.height = (outputWidth * 3 + 2) / 4;
  }
  v.width = std::min(v.width, outputWidth);
  v.height = std::min(v.height, above);
  v.x = (outputWidth - v.width) / 2;
  // In 800 x 640 with a bar of 30 the picture is 600 high; centring gives 20, but 610 - 600 = 10
  // keeps the bar free.
  v.y = std::min((outputHeight - v.height) / 2, above - v.height);
  return v;
}

namespace {
int scaleAxis(int position, int origin, int extent, int modeExtent) {
  if (extent <= 0 || modeExtent <= 0) return 0;
  // Holding the offset to extent - 1 keeps the result inside the mode: 1279 * 320 / 1280 = 319.
  long offset = std::clamp(position - origin, 0, extent - 1);
  return static_cast<int>(offset * modeExtent / extent);
}
}  // namespace

ModePoint outputToMode(const Viewport& viewport, int x, int y, int modeWidth, int modeHeight) {
  return {scaleAxis(x, viewport.x, viewport.width, modeWidth),
          scaleAxis(y, viewport.y, viewport.height, modeHeight)};
}
