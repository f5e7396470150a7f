#include "host/sdl/presenter.h"

#include <cstdlib>
#include <stdexcept>

#include "host/sdl/renderer_presenter.h"
#include "host/sdl/surface_presenter.h"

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

std::array<uint32_t, 256> mappedColours(const SDL_PixelFormat* format, const Frame& frame) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    uint32_t rgb = frame.colours[i];
    colours[i] = SDL_MapRGB(format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return colours;
}
