#pragma once
// The page scaled straight into the window's surface by whole pixels and runs, rows
// that did not change left alone, and only the changed rows sent to the desktop.
#include "host/sdl/letterbox.h"
#include "host/sdl/presenter.h"

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window(window) {}
  bool present(const Frame& frame, bool whole) override;
  std::vector<uint32_t> readBack(int& width, int& height) override;
  std::string name() const override { return "surface"; }

 private:
  // Works out where each frame pixel lands for this surface and frame size, with or
  // without the help's bar.
  void layOut(int surfaceWidth, int surfaceHeight, int modeWidth, int modeHeight, bool bar);
  void drawRow(SDL_Surface* surface, const uint8_t* source, int y);
  void drawHelp(SDL_Surface* surface, const std::string& text);
  void drawPanel(SDL_Surface* surface, const std::vector<std::string>& lines);

  SDL_Window* window;
  int surfaceWidth = 0, surfaceHeight = 0, modeWidth = 0, modeHeight = 0;
  bool helpBar = false;
  Viewport view;
  std::vector<int> columnStart, rowStart;  // first window column / row of each pixel
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> shown;  // the page as the surface shows it
  std::vector<SDL_Rect> changed;
};
