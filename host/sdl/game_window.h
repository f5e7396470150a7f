#pragma once
// The desktop window that shows the PC's visible page: 4:3 letterboxed, sharp pixels,
// resizable, with a fullscreen toggle.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "host/sdl/letterbox.h"
#include "host/sdl/window_settings.h"

class GameWindow {
 public:
  // Opens the window where the placement says, by default at a 4:3 size that fits the
  // desktop. Throws std::runtime_error when no window can be opened.
  explicit GameWindow(const WindowPlacement& placement = {});
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Shows the visible page if it changed since the last frame or the window needs
  // redrawing. Returns whether a frame was presented.
  bool present();
  // Whether the next present would draw: the page changed or the window needs it.
  bool needsFrame() const;
  // The window was exposed or resized: the next present draws in any case.
  void invalidate() { dirty = true; }
  // The renderer lost its textures: the next present uploads the whole page.
  void forgetTexture();
  void toggleFullscreen();
  // Where the window is now; in fullscreen, the window it returns to.
  WindowPlacement placement() const;
  // A window position in pixels of the current screen mode (0, 0 without a mode).
  ModePoint modePoint(int x, int y) const;
  // The system pointer over the window follows the game's pointer.
  void showPointer(bool shown);
  // Frames per second of the display the window is on.
  double refreshRate() const;

  SDL_Window* sdlWindow() const { return window; }
  uint32_t windowId() const { return SDL_GetWindowID(window); }

 private:
  void ensureTexture(int width, int height);
  // Brings the texture up to the visible page; false when there is no texture.
  bool updateTexture();
  void rememberWindowed();
  SDL_Window* window = nullptr;
  SDL_Rect windowed{};  // the window's place when not fullscreen
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_PixelFormat* pixelFormat = nullptr;  // the texture's layout
  int textureWidth = 0, textureHeight = 0;
  uint64_t shownVersion = 0;
  bool dirty = true;
  int pointerShown = -1;                // unknown until the first call
  std::array<uint32_t, 256> palette{};  // the colours and indices the texture shows
  std::vector<uint8_t> shownPixels;
};
