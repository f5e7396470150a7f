#pragma once
// Reading of Linux console fonts (PSF1 and PSF2) with their Unicode tables.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PsfFont {
  int width = 0, height = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // per glyph: one byte a row, bit 7 leftmost
  std::map<char32_t, int> glyphOf;           // the glyph a code point is shown with
};

// Reads an uncompressed PSF1 or PSF2 file of a font at most 8 pixels wide. Throws
// std::runtime_error when the file is missing, malformed or has no Unicode table.
PsfFont readPsfFont(const std::string& path);
