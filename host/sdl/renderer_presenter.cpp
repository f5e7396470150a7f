/*
 * Draws each frame in layers on an SDL renderer: a black clear, the indexed page as a scaled
 * texture, the help line, then the panel on top. The texture keeps its contents between frames,
 * and shownPixels and palette record what it holds, so a new page can be compared with them and
 * only a band of rows uploaded. Whatever replaces the texture must also empty shownPixels, which
 * forces a full upload.
 */
#include "host/sdl/renderer_presenter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "host/sdl/friend_panel.h"
#include "host/sdl/help_line.h"

RendererPresenter::RendererPresenter(SDL_Window* window) {
  // SDL reads this hint as a texture is created, so it must be set before ensureTexture first
  // runs.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) throw std::runtime_error(std::string("no renderer: ") + SDL_GetError());
  // Software GL takes bytes in R, G, B order without converting them; the software
  // renderer blits its own layout fastest.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  pixelFormat = SDL_AllocFormat(info.flags & SDL_RENDERER_SOFTWARE ? SDL_PIXELFORMAT_ARGB8888
                                                                   : SDL_PIXELFORMAT_ABGR8888);
}

RendererPresenter::~RendererPresenter() {
  // The texture belongs to the renderer, which frees its own textures, so it has to go first.
  if (texture) SDL_DestroyTexture(texture);
  SDL_FreeFormat(pixelFormat);
  SDL_DestroyRenderer(renderer);
}

std::string RendererPresenter::name() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  return std::string("renderer/") + info.name;
}

void RendererPresenter::ensureTexture(int width, int height) {
  if (texture && textureWidth == width && textureHeight == height) return;
  if (texture) SDL_DestroyTexture(texture);
  // A new texture's contents are undefined; the empty copy fails the size test in updateTexture,
  // so every row is uploaded.
  shownPixels.clear();
  texture =
      SDL_CreateTexture(renderer, pixelFormat->format, SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth = width;
  textureHeight = height;
}

bool RendererPresenter::present(const Frame& frame, bool whole) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  // Without pixels the help line and the panel still appear, on black.
  if (frame.pixels && updateTexture(frame, whole)) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    Viewport view = pictureViewport(outputWidth, outputHeight, frame.helpBar);
    SDL_Rect target{view.x, view.y, view.width, view.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
  }
  drawHelp(frame.help);
  drawPanel(frame.panel);
  SDL_RenderPresent(renderer);
  return true;
}

void RendererPresenter::drawHelp(const std::string& text) {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
  HelpLayout help = layOutHelp(outputWidth, outputHeight, text);
  if (help.ink.empty()) return;
  // helpInk holds red, green and blue from the high byte down: 0x102030 would give 16, 32 and 48.
  SDL_SetRenderDrawColor(renderer, helpInk >> 16, (helpInk >> 8) & 0xFF, helpInk & 0xFF, 255);
  SDL_RenderFillRects(renderer, help.ink.data(), static_cast<int>(help.ink.size()));
}

void RendererPresenter::drawPanel(const std::vector<std::string>& lines) {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
  PanelLayout panel = layOutPanel(outputWidth, outputHeight, lines);
  if (panel.box.w <= 0) return;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &panel.box);
  SDL_SetRenderDrawColor(renderer, helpInk >> 16, (helpInk >> 8) & 0xFF, helpInk & 0xFF, 255);
  SDL_RenderFillRects(renderer, panel.ink.data(), static_cast<int>(panel.ink.size()));
}

bool RendererPresenter::updateTexture(const Frame& frame, bool whole) {
  ensureTexture(frame.width, frame.height);
  if (!texture) return false;
  // The renderer may lose its textures' contents with the window: upload all anew.
  if (whole) shownPixels.clear();
  std::array<uint32_t, 256> colours = mappedColours(pixelFormat, frame);
  const std::vector<uint8_t>& page = *frame.pixels;
  // Only the band of rows that differ from the last frame is converted and uploaded.
  int top = 0, bottom = frame.height - 1;
  // A changed palette recolours pixels whose index stayed the same, so the rows are compared only
  // under equal colours; otherwise the band stays the full height.
  if (colours == palette && shownPixels.size() == page.size()) {
    auto rowDiffers = [&](int y) {
      size_t at = static_cast<size_t>(y) * frame.width;
      return std::memcmp(&page[at], &shownPixels[at], frame.width) != 0;
    };
    while (top <= bottom && !rowDiffers(top)) ++top;
    while (bottom >= top && !rowDiffers(bottom)) --bottom;
    if (top > bottom) return true;
  }
  palette = colours;
  shownPixels = page;
  // If only rows 40 and 52 differ, the band starts at 40 and is 13 rows high, the unchanged rows
  // between included.
  SDL_Rect band{0, top, frame.width, bottom - top + 1};
  void* pixels = nullptr;
  int pitch = 0;
  // The locked memory starts at the band's first row and may not hold the old pixels, so each
  // pixel of the band is written.
  if (SDL_LockTexture(texture, &band, &pixels, &pitch) != 0) return false;
  const uint8_t* source = &page[static_cast<size_t>(top) * frame.width];
  for (int y = 0; y < band.h; ++y) {
    // The pitch is in bytes and may exceed four times the width, so the row is found before the
    // cast.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < frame.width; ++x) row[x] = palette[source[x]];
    source += frame.width;
  }
  SDL_UnlockTexture(texture);
  return true;
}

std::vector<uint32_t> RendererPresenter::readBack(int& width, int& height) {
  SDL_GetRendererOutputSize(renderer, &width, &height);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4);
  // The format leaves the top byte unused; clearing it gives plain 0xRRGGBB values.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}
