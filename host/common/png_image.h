#pragma once
// PNG files for screenshots and golden images: 8-bit indexed writing, and reading
// back to 0xRRGGBB pixels.
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// Writes an indexed PNG; palette holds 0xRRGGBB for each index used. Throws
// std::runtime_error when the file cannot be written.
void writeIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices);
void writeRgbPng(const std::string& path, const RgbImage& image);
// Reads a non-interlaced 8-bit PNG (indexed, grey, RGB or RGBA). Throws
// std::runtime_error on anything else.
RgbImage readPng(const std::string& path);

// The visible page of the PC display in its displayed colours.
RgbImage visiblePageImage();
