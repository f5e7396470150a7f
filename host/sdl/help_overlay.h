#pragma once
// The window's help line, drawn by the presenters after the picture and never on the
// PC's page: in the bar below the picture when the window has one tall enough, else over
// the picture's bottom edge, which is faded under it.
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

// The help's text in light grey, as the PC's colour 7.
constexpr uint32_t helpInk = 0xAAAAAA;

struct HelpLayout {
  SDL_Rect band{};            // the strip the text sits in
  bool overPicture = false;   // the band fades the picture; otherwise it lies on black
  std::vector<SDL_Rect> ink;  // the text's lit pixels, scaled, a run of a row each
};

// Where `text` goes in an output of the given size; an empty text lights nothing.
HelpLayout layOutHelp(int outputWidth, int outputHeight, const std::string& text);
