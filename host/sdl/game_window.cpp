#include "host/sdl/game_window.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "display/pc_state.h"

namespace {
constexpr const char* windowTitle = "Vorhaxa: Skarnfeld";
// The window takes this share of the usable desktop in its limiting direction.
constexpr double desktopShare = 0.85;

constexpr int minimumWidth = 320, minimumHeight = 240;

SDL_Rect initialWindowSize(const WindowPlacement& placement) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  int height = static_cast<int>(std::min(usable.h, usable.w * 3 / 4) * desktopShare);
  height = std::max(height, minimumHeight);
  SDL_Rect size{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, height * 4 / 3, height};
  if (placement.width && placement.height) {
    size.w = std::max(*placement.width, minimumWidth);
    size.h = std::max(*placement.height, minimumHeight);
  }
  if (placement.x && placement.y) {
    size.x = *placement.x;
    size.y = *placement.y;
  }
  return size;
}
}  // namespace

GameWindow::GameWindow(const WindowPlacement& placement) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
  }
  SDL_Rect size = initialWindowSize(placement);
  Uint32 flags = SDL_WINDOW_RESIZABLE | (placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window = SDL_CreateWindow(windowTitle, size.x, size.y, size.w, size.h, flags);
  windowed = size;
  if (window) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    std::string reason = SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the window: " + reason);
  }
  // Software GL takes bytes in R, G, B order without converting them; the software
  // renderer blits its own layout fastest.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  pixelFormat = SDL_AllocFormat(info.flags & SDL_RENDERER_SOFTWARE ? SDL_PIXELFORMAT_ARGB8888
                                                                   : SDL_PIXELFORMAT_ABGR8888);
  SDL_SetWindowMinimumSize(window, minimumWidth, minimumHeight);
  if (!placement.fullscreen) rememberWindowed();
  SDL_StartTextInput();
}

GameWindow::~GameWindow() {
  if (texture) SDL_DestroyTexture(texture);
  SDL_FreeFormat(pixelFormat);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GameWindow::ensureTexture(int width, int height) {
  if (texture && textureWidth == width && textureHeight == height) return;
  if (texture) SDL_DestroyTexture(texture);
  shownPixels.clear();
  texture =
      SDL_CreateTexture(renderer, pixelFormat->format, SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth = width;
  textureHeight = height;
}

bool GameWindow::needsFrame() const {
  return dirty || displayState().version != shownVersion;
}

bool GameWindow::present() {
  if (!needsFrame()) return false;
  const DisplayState& display = displayState();
  dirty = false;
  shownVersion = display.version;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (display.mode && !display.pages.empty() && updateTexture()) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    Viewport view = letterbox(outputWidth, outputHeight);
    SDL_Rect target{view.x, view.y, view.width, view.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
  }
  SDL_RenderPresent(renderer);
  return true;
}

bool GameWindow::updateTexture() {
  const DisplayState& display = displayState();
  const ModeInfo& mode = *display.mode;
  ensureTexture(mode.width, mode.height);
  if (!texture) return false;
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < std::min(mode.colours, 256); ++i) {
    uint32_t rgb = displayedColour(i);
    colours[i] = SDL_MapRGB(pixelFormat, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  const std::vector<uint8_t>& page = display.pages[display.visiblePage];
  // Only the band of rows that differ from the last frame is converted and uploaded.
  int top = 0, bottom = mode.height - 1;
  if (colours == palette && shownPixels.size() == page.size()) {
    auto rowDiffers = [&](int y) {
      size_t at = static_cast<size_t>(y) * mode.width;
      return std::memcmp(&page[at], &shownPixels[at], mode.width) != 0;
    };
    while (top <= bottom && !rowDiffers(top)) ++top;
    while (bottom >= top && !rowDiffers(bottom)) --bottom;
    if (top > bottom) return true;
  }
  palette = colours;
  shownPixels = page;
  SDL_Rect band{0, top, mode.width, bottom - top + 1};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, &band, &pixels, &pitch) != 0) return false;
  const uint8_t* source = &page[static_cast<size_t>(top) * mode.width];
  for (int y = 0; y < band.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < mode.width; ++x) row[x] = palette[source[x]];
    source += mode.width;
  }
  SDL_UnlockTexture(texture);
  return true;
}

void GameWindow::forgetTexture() {
  shownPixels.clear();
  dirty = true;
}

void GameWindow::toggleFullscreen() {
  bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!fullscreen) rememberWindowed();
  SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty = true;
}

void GameWindow::rememberWindowed() {
  SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
  SDL_GetWindowSize(window, &windowed.w, &windowed.h);
}

WindowPlacement GameWindow::placement() const {
  WindowPlacement now;
  now.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_Rect place = windowed;
  if (!now.fullscreen) {
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
  }
  if (place.x != static_cast<int>(SDL_WINDOWPOS_CENTERED)) {
    now.x = place.x;
    now.y = place.y;
  }
  now.width = place.w;
  now.height = place.h;
  return now;
}

ModePoint GameWindow::modePoint(int x, int y) const {
  const DisplayState& display = displayState();
  if (!display.mode) return {};
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return outputToMode(letterbox(width, height), x, y, display.mode->width, display.mode->height);
}

void GameWindow::showPointer(bool shown) {
  if (static_cast<int>(shown) == pointerShown) return;
  pointerShown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

double GameWindow::refreshRate() const {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}
