#include "host/common/screen_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/font.h"
#include "pc/state.h"

namespace {

// A glyph bitmap of up to 16 rows of 8 pixels, rows 0-7 in `top`, 8-15 in `bottom`.
struct Bitmap {
  uint64_t top = 0, bottom = 0;
  auto operator<=>(const Bitmap&) const = default;
};

void setRow(Bitmap& bitmap, int row, uint8_t bits) {
  uint64_t& half = row < 8 ? bitmap.top : bitmap.bottom;
  half |= uint64_t(bits) << (8 * (row % 8));
}

// The shapes in order, each with its code: a sorted table is far smaller in the page's
// download than a hash table, and as quick for 256 shapes.
using GlyphTable = std::vector<std::pair<Bitmap, uint8_t>>;

// The first code with a shape keeps it, so the space wins over the blank codes 0 and 255.
// Code 10 reads as '?': its byte would split the line.
GlyphTable buildTable(int cellHeight) {
  std::vector<int> order;
  for (int code = 32; code < 256; ++code) order.push_back(code);
  for (int code = 0; code < 32; ++code) order.push_back(code);
  GlyphTable table;
  for (const int code : order) {
    const uint8_t* rows = pc::fontGlyph(cellHeight, uint8_t(code));
    Bitmap bitmap;
    for (int r = 0; r < cellHeight; ++r) setRow(bitmap, r, rows[r]);
    table.emplace_back(bitmap, code == '\n' ? uint8_t('?') : uint8_t(code));
  }
  // Sorted by shape, the first of each shape (in the order above) kept.
  std::stable_sort(table.begin(), table.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  table.erase(std::unique(table.begin(), table.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              table.end());
  return table;
}

// The code of a shape, or nullptr.
const uint8_t* codeOf(const GlyphTable& table, const Bitmap& bitmap) {
  auto found = std::lower_bound(table.begin(), table.end(), bitmap,
                                [](const auto& entry, const Bitmap& b) { return entry.first < b; });
  return found != table.end() && found->first == bitmap ? &found->second : nullptr;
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
  if (const uint8_t* code = codeOf(table, preferred)) return char(*code);
  if (const uint8_t* code = codeOf(table, other)) return char(*code);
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
