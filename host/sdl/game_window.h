#pragma once
// The desktop window that shows the PC's visible page: 4:3 letterboxed, sharp pixels,
// resizable, with a fullscreen toggle.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/text_console.h"
#include "host/sdl/help_line.h"
#include "host/sdl/letterbox.h"
#include "host/sdl/presenter.h"
#include "host/sdl/window_settings.h"

class GameWindow {
 public:
  // Opens the window where the placement says, by default at a 4:3 size that fits the
  // desktop; with `helpBar` the picture stands above a bar kept for the help line.
  // Throws std::runtime_error when no window can be opened.
  explicit GameWindow(const WindowPlacement& placement = {}, bool helpBar = false);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Shows the visible page if it changed since the last frame or the window needs
  // redrawing. Returns whether a frame was presented.
  bool present();
  // Whether the next present would draw: the page changed or the window needs it.
  bool needsFrame() const;
  // The window was exposed or resized, or lost what it showed: the next present
  // draws everything anew.
  void invalidate() { dirty = true; }
  // The help line shown in the bar under the picture; empty: none.
  void showHelp(const std::string& text);
  const std::string& help() const { return helpText; }
  // The "Play a friend" panel's lines, drawn over the picture, which is dimmed under them;
  // empty: no panel.
  void showPanel(const std::vector<std::string>& lines);
  const std::vector<std::string>& panel() const { return panelLines; }
  // The index of the panel's line at a window position, -1 for none.
  int panelLineAt(int x, int y) const;
  // The title names the room of a network war, so that its code is always to be seen.
  void showRoom(const std::string& room);
  // Text the PC prints on its text console, shown until a screen mode is set.
  void printConsole(const std::string& text);
  void toggleFullscreen();
  // Where the window is now; in fullscreen, the window it returns to.
  WindowPlacement placement() const;
  // A window position in pixels of the current screen mode (0, 0 without a mode).
  ModePoint modePoint(int x, int y) const;
  // Where the picture sits in the window's output of the given size.
  Viewport viewport(int width, int height) const { return pictureViewport(width, height, helpBar); }
  // The system pointer over the window follows the game's pointer.
  void showPointer(bool shown);
  // Frames per second of the display the window is on.
  double refreshRate() const;
  // What the window shows, as 0xRRGGBB pixels, and its size.
  std::vector<uint32_t> readBack(int& width, int& height) {
    return presenter->readBack(width, height);
  }
  std::string presenterName() const { return presenter->name(); }

  SDL_Window* sdlWindow() const { return window; }
  uint32_t windowId() const { return SDL_GetWindowID(window); }

 private:
  void rememberWindowed();
  // Once the desktop says how wide the window's frame is, moves and shrinks the window so
  // that the whole frame, title bar and all, is on the desktop.
  void keepFrameOnDesktop();
  // The visible page of the mode, or the text console before any mode.
  Frame frame() const;
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  SDL_Rect windowed{};  // the window's place when not fullscreen
  uint64_t shownVersion = 0;
  bool dirty = true;
  int pointerShown = -1;  // unknown until the first call
  bool helpBar;
  FrameBorders knownBorders;  // the frame last fitted on the desktop
  std::string helpText;
  std::vector<std::string> panelLines;
  TextConsole console;
  std::vector<uint8_t> consolePixels;  // the console as shown; empty: nothing printed
};
