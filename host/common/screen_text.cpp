#include "host/common/screen_text.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pc/font.h"
#include "pc/state.h"

namespace {

// A glyph bitmap of up to 16 rows of 8 pixels, rows 0-7 in `top`, 8-15 in `bottom`.
struct Bitmap {
  uint64_t top = 0, bottom = 0;
  bool operator==(const Bitmap&) const = default;
};

struct BitmapHash {
  size_t operator()(const Bitmap& b) const {
    return std::hash<uint64_t>()(b.top * 0x9E3779B97F4A7C15ull ^ b.bottom);
  }
};

void setRow(Bitmap& bitmap, int row, uint8_t bits) {
  uint64_t& half = row < 8 ? bitmap.top : bitmap.bottom;
  half |= uint64_t(bits) << (8 * (row % 8));
}

using GlyphTable = std::unordered_map<Bitmap, uint8_t, BitmapHash>;

// The first code inserted keeps a shared shape, so the space wins over the blank codes
// 0 and 255. Code 10 reads as '?': its byte would split the line.
GlyphTable buildTable(int cellHeight) {
  std::vector<int> order;
  for (int code = 32; code < 256; ++code) order.push_back(code);
  for (int code = 0; code < 32; ++code) order.push_back(code);
  GlyphTable table;
  for (const int code : order) {
    const uint8_t* rows = pc::fontGlyph(cellHeight, uint8_t(code));
    Bitmap bitmap;
    for (int r = 0; r < cellHeight; ++r) setRow(bitmap, r, rows[r]);
    table.emplace(bitmap, code == '\n' ? uint8_t('?') : uint8_t(code));
  }
  return table;
}

const GlyphTable& tableFor(int cellHeight) {
  static const GlyphTable table8 = buildTable(8);
  static const GlyphTable table14 = buildTable(14);
  static const GlyphTable table16 = buildTable(16);
  return cellHeight == 8 ? table8 : cellHeight == 14 ? table14 : table16;
}

// The pixels of one text cell, its first 8 columns only.
struct Cell {
  uint8_t pixels[16][8];
  int height;
};

Bitmap bitmapOf(const Cell& cell, uint8_t colour, int& count) {
  Bitmap bitmap;
  count = 0;
  for (int r = 0; r < cell.height; ++r) {
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      if (cell.pixels[r][x] != colour) continue;
      bits |= uint8_t(0x80 >> x);
      ++count;
    }
    setRow(bitmap, r, bits);
  }
  return bitmap;
}

// Text is drawn as glyph pixels in the foreground over colour index 0, so the reading
// with index 0 as the background comes first; without index 0 the sparser colour is
// taken as the foreground first.
char decodeCell(const Cell& cell, const GlyphTable& table, char unmatched) {
  const uint8_t first = cell.pixels[0][0];
  int second = -1;
  for (int r = 0; r < cell.height; ++r) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t p = cell.pixels[r][x];
      if (p == first) continue;
      if (second < 0)
        second = p;
      else if (p != second)
        return unmatched;
    }
  }
  if (second < 0) return ' ';
  int firstCount = 0, secondCount = 0;
  const Bitmap firstBits = bitmapOf(cell, first, firstCount);
  const Bitmap secondBits = bitmapOf(cell, uint8_t(second), secondCount);
  bool secondIsForeground = secondCount <= firstCount;
  if (first == 0) secondIsForeground = true;
  if (second == 0) secondIsForeground = false;
  const Bitmap& preferred = secondIsForeground ? secondBits : firstBits;
  const Bitmap& other = secondIsForeground ? firstBits : secondBits;
  if (const auto found = table.find(preferred); found != table.end()) return char(found->second);
  if (const auto found = table.find(other); found != table.end()) return char(found->second);
  return unmatched;
}

}  // namespace

std::string visibleScreenText() {
  return visibleScreenText([](int, int) { return true; }, '?');
}

std::string visibleScreenText(const std::function<bool(int, int)>& shown, char unmatched) {
  const pc::DisplayState& display = pc::displayState();
  if (!display.mode) return "";
  const pc::ModeInfo& mode = *display.mode;
  const std::vector<uint8_t>& page = display.pages[display.visiblePage];
  const GlyphTable& table = tableFor(mode.cellHeight);
  std::string text;
  Cell cell{};
  cell.height = mode.cellHeight;
  for (int row = 0; row < mode.rows; ++row) {
    std::string line;
    for (int column = 0; column < mode.columns; ++column) {
      if (!shown(row, column)) {
        line += ' ';
        continue;
      }
      for (int r = 0; r < cell.height; ++r) {
        // A grid taller than the screen (mode 3) reads its missing pixel rows as index 0.
        const int y = row * mode.cellHeight + r;
        for (int x = 0; x < 8; ++x)
          cell.pixels[r][x] =
              y < mode.height ? page[size_t(y) * mode.width + column * mode.cellWidth + x] : 0;
      }
      line += decodeCell(cell, table, unmatched);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 0) text += '\n';
    text += line;
  }
  return text;
}
