#pragma once
// The window's help line, drawn by the presenters after the picture and never on the
// PC's page. With the help on, the picture is fitted above a bar kept for the line, so
// the line lies on black and never on the picture, and the picture does not move when
// the line comes or goes.
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/sdl/letterbox.h"

// The help's text in light grey, as the PC's colour 7.
constexpr uint32_t helpInk = 0xAAAAAA;

// The rows kept under the picture for the help line in an output this tall.
int helpBarHeight(int outputHeight);

// Where the picture sits in the output: the letterbox, above the help's bar when the
// help is on.
Viewport pictureViewport(int outputWidth, int outputHeight, bool helpBar);

struct HelpLayout {
  SDL_Rect band{};            // the black strip under the picture the text sits in
  std::vector<SDL_Rect> ink;  // the text's lit pixels, scaled, a run of a row each
};

// The lit pixels of `text` in the PC's 8 x 8 font, magnified `scale` times, its first glyph's
// top left corner at (left, top): a run of a row each, added to `ink`.
void inkText(std::vector<SDL_Rect>& ink, int left, int top, int scale, const std::string& text);

// Where `text` goes in an output of the given size with the help's bar kept; an empty
// text lights nothing.
HelpLayout layOutHelp(int outputWidth, int outputHeight, const std::string& text);
