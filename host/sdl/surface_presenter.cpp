/*
 * Draws a palette-indexed page, scaled, into the window's SDL surface and sends the result to the
 * desktop. present() compares the frame with what it kept from earlier: a new size, palette or
 * help bar means a black fill, fresh tables from layOut() and a redraw of the whole page,
 * otherwise drawRow() runs just for rows that differ from `shown`. The help line and the panel are
 * drawn over the rows afterwards. The tables, `palette` and `shown` have to describe the same
 * picture, so a full redraw renews them all.
 */
#include "host/sdl/surface_presenter.h"

#include <algorithm>
#include <cstring>

#include "host/sdl/friend_panel.h"
#include "host/sdl/help_line.h"

namespace {

// The first output position of each of `count` pixels spread over `extent` positions
// from `origin`, and the end after the last. An output position shows the pixel under
// its centre, as a renderer's nearest-pixel scaling does.
std::vector<int> starts(int count, int origin, int extent) {
  // With 2 pixels over 3 positions from 0 the result is {0, 1, 3}: pixel 0 fills position 0, pixel
  // 1 fills 1 and 2. When shrinking, 3 pixels over 2 positions give {0, 1, 1, 2}; the equal
  // neighbours mean that pixel 1 is not shown.
  std::vector<int> first(static_cast<size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) {
    // The least d with (d + 1/2) * count / extent >= i.
    long numerator = 2L * i * extent - count;
    first[static_cast<size_t>(i)] =
        origin +
        (numerator <= 0 ? 0 : static_cast<int>((numerator + 2L * count - 1) / (2L * count)));
  }
  return first;
}

// The pitch counts bytes and may include padding, so the step is taken on bytes before the cast.
// Callers need a surface of four bytes a pixel, which present() checks.
uint32_t* rowAt(SDL_Surface* surface, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                     static_cast<size_t>(y) * surface->pitch);
}

}  // namespace

void SurfacePresenter::layOut(int width, int height, int pageWidth, int pageHeight, bool bar) {
  surfaceWidth = width;
  surfaceHeight = height;
  modeWidth = pageWidth;
  modeHeight = pageHeight;
  helpBar = bar;
  view = pictureViewport(width, height, bar);
  columnStart = starts(pageWidth, view.x, view.width);
  rowStart = starts(pageHeight, view.y, view.height);
}

void SurfacePresenter::drawRow(SDL_Surface* surface, const uint8_t* source, int y) {
  int top = rowStart[static_cast<size_t>(y)], bottom = rowStart[static_cast<size_t>(y) + 1];
  // A shrunken picture leaves some page rows without an output row.
  if (top >= bottom) return;
  uint32_t* row = rowAt(surface, top);
  for (int x = 0; x < modeWidth; ++x) {
    std::fill(row + columnStart[static_cast<size_t>(x)],
              row + columnStart[static_cast<size_t>(x) + 1], palette[source[x]]);
  }
  // Just the first output row is built from the palette; the others copy its picture part, leaving
  // the bars at the sides alone.
  for (int copy = top + 1; copy < bottom; ++copy) {
    std::memcpy(rowAt(surface, copy) + view.x, row + view.x, sizeof(uint32_t) * view.width);
  }
}

void SurfacePresenter::drawHelp(SDL_Surface* surface, const std::string& text) {
  HelpLayout help = layOutHelp(surface->w, surface->h, text);
  if (help.ink.empty()) return;
  uint32_t ink = SDL_MapRGB(surface->format, helpInk >> 16, (helpInk >> 8) & 0xFF, helpInk & 0xFF);
  for (const SDL_Rect& run : help.ink) {
    for (int y = run.y; y < run.y + run.h; ++y) std::fill_n(rowAt(surface, y) + run.x, run.w, ink);
  }
}

void SurfacePresenter::drawPanel(SDL_Surface* surface, const std::vector<std::string>& lines) {
  PanelLayout panel = layOutPanel(surface->w, surface->h, lines);
  if (panel.box.w <= 0) return;
  SDL_FillRect(surface, &panel.box, SDL_MapRGB(surface->format, 0, 0, 0));
  uint32_t ink = SDL_MapRGB(surface->format, helpInk >> 16, (helpInk >> 8) & 0xFF, helpInk & 0xFF);
  for (const SDL_Rect& run : panel.ink) {
    for (int y = run.y; y < run.y + run.h; ++y) std::fill_n(rowAt(surface, y) + run.x, run.w, ink);
  }
}

bool SurfacePresenter::present(const Frame& frame, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  bool hasPage = frame.pixels != nullptr;
  std::array<uint32_t, 256> colours = mappedColours(surface->format, frame);
  // Any of these makes the kept rows useless: a new size moves every pixel, and a new palette
  // recolours rows whose bytes stayed the same. The test of `hasPage` must come before
  // `frame.pixels->size()`, which would otherwise follow a null pointer.
  bool all = whole || surface->w != surfaceWidth || surface->h != surfaceHeight || !hasPage ||
             colours != palette || frame.width != modeWidth || frame.height != modeHeight ||
             frame.helpBar != helpBar || shown.size() != frame.pixels->size();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  if (all) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    shown.clear();
    if (hasPage) layOut(surface->w, surface->h, frame.width, frame.height, frame.helpBar);
  }
  palette = colours;
  changed.clear();
  if (hasPage) {
    const std::vector<uint8_t>& page = *frame.pixels;
    // The zeros are never compared, since a full redraw skips the memcmp below; the call only
    // gives `shown` the page's size.
    if (all) shown.assign(page.size(), 0);
    size_t width = static_cast<size_t>(modeWidth);
    for (int y = 0; y < modeHeight; ++y) {
      const uint8_t* source = &page[y * width];
      uint8_t* before = &shown[y * width];
      if (!all && std::memcmp(source, before, width) == 0) continue;
      drawRow(surface, source, y);
      std::memcpy(before, source, width);
      int top = rowStart[static_cast<size_t>(y)], bottom = rowStart[static_cast<size_t>(y) + 1];
      // Neighbouring rows go to the desktop as one rectangle.
      if (!changed.empty() && changed.back().y + changed.back().h == top) {
        changed.back().h += bottom - top;
      } else if (bottom > top) {
        changed.push_back({view.x, top, view.width, bottom - top});
      }
    }
  }
  // Has to follow the rows, as a redrawn row would paint over the text.
  drawHelp(surface, frame.help);
  drawPanel(surface, frame.panel);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all) return SDL_UpdateWindowSurface(window) == 0;
  if (changed.empty()) return true;
  return SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size())) ==
         0;
}

std::vector<uint32_t> SurfacePresenter::readBack(int& width, int& height) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  width = surface ? surface->w : 0;
  height = surface ? surface->h : 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  if (surface) {
    SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4);
  }
  // The top byte of this format carries no colour, so it is cleared to make pixels comparable as
  // 0xRRGGBB.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}
