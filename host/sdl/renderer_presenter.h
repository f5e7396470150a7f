#pragma once
// The page as a streaming texture of SDL's renderer, scaled by the renderer; only the
// band of rows that changed is converted and uploaded.
#include "host/sdl/presenter.h"

class RendererPresenter : public Presenter {
 public:
  // Throws std::runtime_error when no renderer can be made for the window.
  explicit RendererPresenter(SDL_Window* window);
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  bool present(const Frame& frame, bool whole) override;
  std::vector<uint32_t> readBack(int& width, int& height) override;
  std::string name() const override;

 private:
  void ensureTexture(int width, int height);
  // Brings the texture up to the frame; false when there is no texture.
  bool updateTexture(const Frame& frame, bool whole);
  void drawHelp(const std::string& text);
  void drawPanel(const std::vector<std::string>& lines);

  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_PixelFormat* pixelFormat = nullptr;  // the texture's layout
  int textureWidth = 0, textureHeight = 0;
  std::array<uint32_t, 256> palette{};  // the colours and indices the texture shows
  std::vector<uint8_t> shownPixels;
};
