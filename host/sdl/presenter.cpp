#include "host/sdl/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "host/sdl/renderer_presenter.h"
#include "host/sdl/surface_presenter.h"
#include "pc/state.h"

std::unique_ptr<Presenter> makePresenter(SDL_Window* window) {
  const char* wanted = std::getenv("SKARNFELD_PRESENTER");
  std::string choice = wanted ? wanted : "";
  if (choice == "renderer") return std::make_unique<RendererPresenter>(window);
  if (!choice.empty() && choice != "surface") {
    throw std::runtime_error("SKARNFELD_PRESENTER is '" + choice +
                             "'; it can be 'surface' or 'renderer'");
  }
  // The desktop's own framebuffer (X shared memory), not one of SDL's renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // A surface of another pixel size than four bytes is left to the renderer to fill.
  if (surface && surface->format->BytesPerPixel == 4)
    return std::make_unique<SurfacePresenter>(window);
  return std::make_unique<RendererPresenter>(window);
}

std::array<uint32_t, 256> modeColours(const SDL_PixelFormat* format) {
  std::array<uint32_t, 256> colours{};
  const pc::DisplayState& display = pc::displayState();
  if (!display.mode) return colours;
  for (int i = 0; i < std::min(display.mode->colours, 256); ++i) {
    uint32_t rgb = pc::displayedColour(i);
    colours[static_cast<size_t>(i)] = SDL_MapRGB(format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return colours;
}
