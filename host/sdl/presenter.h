#pragma once
// How the visible page reaches the window. The window surface (shared memory with the
// X server, no GPU) is the default; SDL's renderer (OpenGL where there is one) is kept
// for desktops where it measures faster. SKARNFELD_PRESENTER=surface or =renderer
// overrides the choice.
#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture for the window, letterboxed at 4:3: colour indices row by row and the colour
// of each index. The visible page of the mode, or the text console before any mode.
struct Frame {
  int width = 0, height = 0;
  const std::vector<uint8_t>* pixels = nullptr;  // nullptr: the window is black
  std::array<uint32_t, 256> colours{};           // 0xRRGGBB
  bool helpBar = false;            // the picture stands above a bar kept for the help line
  std::string help;                // the window's help line, in that bar; empty: none
  std::vector<std::string> panel;  // the "Play a friend" panel's lines over it; empty: none
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the frame, then its help line under it and its panel over it: only what changed since the
  // last call unless `whole`. Returns false when nothing could be drawn.
  virtual bool present(const Frame& frame, bool whole) = 0;
  // The window's pixels as 0xRRGGBB, row by row, and its size.
  virtual std::vector<uint32_t> readBack(int& width, int& height) = 0;
  virtual std::string name() const = 0;
};

// Chooses and makes the presenter for the window; throws std::runtime_error when none
// can draw on it.
std::unique_ptr<Presenter> makePresenter(SDL_Window* window);

// The colour of every index of the frame in the pixel format.
std::array<uint32_t, 256> mappedColours(const SDL_PixelFormat* format, const Frame& frame);
