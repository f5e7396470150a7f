/*
 * Gives the drawing services their access to the active page, a row-major array of colour indices
 * with one byte per pixel. Pixels are reached through the current mode, so a mode must be set
 * first, while the cursor has a fallback. setPixel leaves the version count alone; eraseCell
 * raises it through markChanged.
 */
#include "pc/internal/page_access.h"

#include <algorithm>
#include <cmath>

#include "pc/errors.h"
#include "pc/state.h"

namespace pc {

const ModeInfo& requireMode() {
  const ModeInfo* mode = displayState().mode;
  if (!mode) raiseError(errIllegalFunctionCall);
  return *mode;
}

std::vector<uint8_t>& activePixels() {
  requireMode();
  return displayState().pages[displayState().activePage];
}

TextCursor& activeCursor() {
  DisplayState& d = displayState();
  if (d.cursors.empty()) {
    static TextCursor noMode;
    return noMode;
  }
  return d.cursors[d.activePage];
}

void checkColour(int colour) {
  if (colour < -1 || colour >= requireMode().colours) raiseError(errIllegalFunctionCall);
}

int resolveColour(int colour) {
  return colour == -1 ? displayState().foreground : colour;
}

int roundPixel(double v) {
  double r = std::nearbyint(v);
  // Clamped before the cast, since converting a double outside int's range is undefined.
  if (r > 1e9) return 1000000000;
  if (r < -1e9) return -1000000000;
  return static_cast<int>(r);
}

void setPixel(int x, int y, int colour) {
  const ModeInfo& mode = *displayState().mode;
  if (x < 0 || y < 0 || x >= mode.width || y >= mode.height) return;
  displayState().pages[displayState().activePage][y * mode.width + x] =
      static_cast<uint8_t>(colour);
}

void markChanged() {
  displayState().version++;
}

void eraseCell(int row, int column) {
  const ModeInfo& mode = *displayState().mode;
  std::vector<uint8_t>& pixels = activePixels();
  int top = (row - 1) * mode.cellHeight;
  int height = std::min(mode.cellHeight, mode.height - top);
  for (int gy = 0; gy < height; ++gy)
    std::fill_n(&pixels[(top + gy) * mode.width + (column - 1) * mode.cellWidth], mode.cellWidth,
                0);
  markChanged();
}

}  // namespace pc
