/*
 * Loads a whole font file into memory and picks one of two format readers by its leading magic
 * bytes. Both readers follow the same path: check the header, copy the glyph rows, then walk the
 * Unicode table that follows the glyphs, one entry per glyph in glyph order. Sizes are checked
 * before the bytes they cover are read, so a short file ends in an exception.
 */
#include "psf_font.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// The caller must have checked that four bytes exist at this offset. The top byte is widened first
// because shifting it by 24 as a signed int could overflow.
uint32_t readLe32(const std::vector<uint8_t>& data, size_t at) {
  return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24;
}

// The size is counted from the start of the file, not from the current position.
void requireSize(const std::vector<uint8_t>& data, size_t size, const std::string& path) {
  if (data.size() < size) throw std::runtime_error(path + ": file is truncated");
}

// Copies glyph rows (first byte of each row) out of the glyph area.
void readGlyphs(PsfFont& font, const std::vector<uint8_t>& data, size_t at, size_t count,
                size_t bytesPerGlyph) {
  // Rounds up to whole bytes; the widths of 1 to 8 that the readers let through all give 1.
  const size_t bytesPerRow = (font.width + 7) / 8;
  for (size_t g = 0; g < count; ++g) {
    std::vector<uint8_t> rows(font.height);
    for (int r = 0; r < font.height; ++r) rows[r] = data[at + g * bytesPerGlyph + r * bytesPerRow];
    font.glyphs.push_back(rows);
  }
}

PsfFont readPsf1(const std::vector<uint8_t>& data, const std::string& path) {
  requireSize(data, 4, path);
  const uint8_t mode = data[2];
  PsfFont font;
  font.width = 8;
  font.height = data[3];
  const size_t count = (mode & 0x01) ? 512 : 256;
  // With 256 glyphs of 16 rows the table starts at 4 + 256 * 16 = 4100.
  const size_t tableAt = 4 + count * font.height;
  requireSize(data, tableAt, path);
  readGlyphs(font, data, 4, count, font.height);
  if (!(mode & 0x02)) throw std::runtime_error(path + ": font has no Unicode table");
  // Only single code points count; an entry may go on with combining sequences.
  size_t at = tableAt;
  // When several glyphs claim a code point, emplace keeps the first.
  for (size_t g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      requireSize(data, at + 2, path);
      const char32_t value = data[at] | data[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE)
        inSequence = true;
      else if (!inSequence)
        font.glyphOf.emplace(value, int(g));
    }
  }
  return font;
}

// Decodes one UTF-8 character at data[at], advancing at.
char32_t readUtf8(const std::vector<uint8_t>& data, size_t& at, const std::string& path) {
  // The bytes E2 96 88 give 2, then 0x96, then 0x2588.
  const uint8_t lead = data[at++];
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t value = extra == 3   ? lead & 0x07
                   : extra == 2 ? lead & 0x0F
                   : extra == 1 ? lead & 0x1F
                                : lead;
  requireSize(data, at + extra, path);
  while (extra-- > 0) value = value << 6 | (data[at++] & 0x3F);
  return value;
}

PsfFont readPsf2(const std::vector<uint8_t>& data, const std::string& path) {
  requireSize(data, 32, path);
  const uint32_t headerSize = readLe32(data, 8);
  const uint32_t flags = readLe32(data, 12);
  const uint32_t count = readLe32(data, 16);
  const uint32_t bytesPerGlyph = readLe32(data, 20);
  PsfFont font;
  font.height = int(readLe32(data, 24));
  font.width = int(readLe32(data, 28));
  if (font.width < 1 || font.width > 8) throw std::runtime_error(path + ": font is wider than 8");
  // One byte a row is needed; any extra bytes are skipped as stride.
  if (bytesPerGlyph < size_t(font.height)) throw std::runtime_error(path + ": bad glyph size");
  // Glyphs start at the header size the file states, which need not be 32.
  const size_t tableAt = headerSize + size_t(count) * bytesPerGlyph;
  requireSize(data, tableAt, path);
  readGlyphs(font, data, headerSize, count, bytesPerGlyph);
  if (!(flags & 0x01)) throw std::runtime_error(path + ": font has no Unicode table");
  size_t at = tableAt;
  for (uint32_t g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      requireSize(data, at + 1, path);
      // FF and FE never occur in UTF-8, so they can be tested before decoding.
      if (data[at] == 0xFF) {
        ++at;
        break;
      }
      if (data[at] == 0xFE) {
        ++at;
        inSequence = true;
        continue;
      }
      const char32_t value = readUtf8(data, at, path);
      if (!inSequence) font.glyphOf.emplace(value, int(g));
    }
  }
  return font;
}

}  // namespace

PsfFont readPsfFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return readPsf1(data, path);
  if (data.size() >= 4 && readLe32(data, 0) == 0x864AB572) return readPsf2(data, path);
  throw std::runtime_error(path + ": not a PSF font");
}
