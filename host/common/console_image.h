#pragma once
// The PC's text console as its screen shows it: 80 x 25 cells of 8 x 16 pixels in the
// PC font, white (colour 7) on black, for a host to present before any screen mode.
#include <cstdint>
#include <vector>

#include "host/common/text_console.h"

constexpr int consoleImageWidth = 640, consoleImageHeight = 400;
constexpr uint8_t consoleForeground = 7;  // index of the standard PC palette

// One colour index a pixel, row by row: consoleForeground where a glyph is inked, else 0.
std::vector<uint8_t> consoleImage(const TextConsole& console);
