#pragma once
// F12 screenshots: the visible page at the 4:3 shape of the monitor, as a PNG in the
// current directory under a name that was not taken before.
#include <cstdint>
#include <string>
#include <vector>

struct ScaledPage {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB of each colour index of the mode
  std::vector<uint8_t> indices;   // width * height, row by row
};

constexpr int screenshotWidth = 1280, screenshotHeight = 960;

// The visible page scaled to width x height with whole pixels (nearest neighbour).
// Empty before any screen mode is set.
ScaledPage scaledVisiblePage(int width, int height);

// Writes the screenshot and returns its file name ("skarnfeld-0001.png", the first
// number not yet used in the directory). Throws std::runtime_error when it cannot.
std::string saveScreenshot(const std::string& directory = ".");
