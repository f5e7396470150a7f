/*
 * Draws text into the pixels of the active page and builds the strings that go there. printUsing
 * has its values formatted first and passes the result to printText, which draws one character at
 * a time and ends lines as they fill, scrolling the text window at its bottom. The active page's
 * cursor and the window rows in the display state carry the position from call to call. Before a
 * graphics mode is set, printed text goes to the host's console instead.
 */
#include "pc/text.h"

#include <algorithm>
#include <cstring>

#include "pc/errors.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/internal/page_access.h"
#include "pc/state.h"

namespace pc {

namespace {

void drawCell(int row, int column, uint8_t code) {
  const ModeInfo& mode = *displayState().mode;
  std::vector<uint8_t>& pixels = activePixels();
  const uint8_t* glyph = fontGlyph(mode.cellHeight == 8 ? 8 : mode.cellHeight, code);
  int foreground = displayState().foreground;
  int left = (column - 1) * mode.cellWidth;
  // With 14-pixel cells row 25 starts at pixel row 336, which leaves 12 of 348 rows to draw.
  int top = (row - 1) * mode.cellHeight;
  // Mode 3's last text row overhangs its 348 pixel rows; what lies below is not drawn.
  int height = std::min(mode.cellHeight, mode.height - top);
  for (int gy = 0; gy < height; ++gy) {
    uint8_t bits = glyph[gy];
    uint8_t* line = &pixels[(top + gy) * mode.width + left];
    for (int gx = 0; gx < mode.cellWidth; ++gx) {
      // The ninth column of a 9-pixel cell repeats the eighth for the line-drawing characters.
      bool set = gx < 8 ? (bits >> (7 - gx)) & 1 : (code >= 0xC0 && code <= 0xDF && (bits & 1));
      line[gx] = set ? static_cast<uint8_t>(foreground) : 0;
    }
  }
}

void scrollWindow() {
  const ModeInfo& mode = *displayState().mode;
  DisplayState& d = displayState();
  std::vector<uint8_t>& pixels = activePixels();
  size_t rowBytes = static_cast<size_t>(mode.width) * mode.cellHeight;
  size_t first = (d.windowTop - 1) * rowBytes;
  size_t end = std::min(d.windowBottom * rowBytes, pixels.size());
  if (first + rowBytes < end)
    std::memmove(&pixels[first], &pixels[first + rowBytes], end - first - rowBytes);
  // Clears what the move vacated, even where the page end cuts the window short: with 14-pixel
  // cells, 25 text rows and 348 pixel rows, rows 14 to 347 move up to 0 and rows 334 to 347 are
  // cleared.
  size_t cleared = std::max(first, end > rowBytes ? end - rowBytes : 0);
  std::memset(&pixels[cleared], 0, end - cleared);
}

void endLine() {
  DisplayState& d = displayState();
  TextCursor& cursor = activeCursor();
  // The cursor can stand below the window, as locate accepts the mode's last row: with window 1 to
  // 24, a line ended on row 25 scrolls the window and continues on row 24.
  if (cursor.row >= d.windowBottom) {
    scrollWindow();
    cursor = TextCursor{d.windowBottom, 1};
  } else {
    cursor = TextCursor{cursor.row + 1, 1};
  }
}

}  // namespace

void locate(int row) {
  locate(row, activeCursor().column);
}

void locate(int row, int column) {
  retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    DisplayState& d = displayState();
    bool rowInside = (row >= d.windowTop && row <= d.windowBottom) || row == mode.rows;
    if (!rowInside || column < 1 || column > mode.columns) raiseError(errIllegalFunctionCall);
    activeCursor() = TextCursor{row, column};
  });
}

int cursorRow() {
  return activeCursor().row;
}
int cursorColumn() {
  return activeCursor().column;
}

// Cannot fail (before any mode the text goes to the terminal), so nothing is retried.
void printText(const std::string& text, bool endLineAfter) {
  if (!displayState().mode) {
    // Before any graphics mode the PC is in its text console: the text goes to the terminal.
    host().consoleText(text + (endLineAfter ? "\n" : ""));
    return;
  }
  const ModeInfo& mode = *displayState().mode;
  TextCursor& cursor = activeCursor();
  int columnsLeft = mode.columns - cursor.column + 1;
  // Text too long for the rest of the line starts on a new one: at column 71 of 80, ten characters
  // stay and eleven move down. At column 1 it stays and wraps in the loop.
  if (static_cast<int>(text.size()) > columnsLeft && cursor.column != 1) endLine();
  host().textPrinted(cursor.row, cursor.column, text, endLineAfter);
  for (char c : text) {
    TextCursor& at = activeCursor();
    drawCell(at.row, at.column, static_cast<uint8_t>(c));
    if (at.column == mode.columns) {
      endLine();
    } else {
      at.column++;
    }
  }
  if (endLineAfter) endLine();
  markChanged();
}

std::string numberText(long long n) {
  // A blank stands where the minus sign would be: 7 gives " 7", -7 gives "-7".
  std::string text(n < 0 ? 0 : 1, ' ');
  text.append(std::to_string(n));
  return text;
}

void setTextWindow(int top, int bottom) {
  retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    if (top < 1 || top > bottom || bottom > mode.rows) raiseError(errIllegalFunctionCall);
    displayState().windowTop = top;
    displayState().windowBottom = bottom;
    activeCursor() = TextCursor{top, 1};
  });
}

void setTextWindow() {
  retriedOperation([] { setTextWindow(1, requireMode().rows); });
}

namespace {

bool isFieldStart(const std::string& templ, size_t pos) {
  return templ[pos] == '&' || templ[pos] == '#';
}

std::string formatNumber(long long value, size_t width, bool commas) {
  // Negating as unsigned keeps the smallest long long from overflowing.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  std::string plain = std::to_string(magnitude);
  std::string digits(value < 0 ? 1 : 0, '-');
  for (size_t i = 0; i < plain.size(); ++i) {
    if (commas && i > 0 && (plain.size() - i) % 3 == 0) digits.push_back(',');
    digits.push_back(plain[i]);
  }
  if (digits.size() > width) {  // an overflowing field grows
    std::string grown(1, '%');
    return grown.append(digits);
  }
  std::string padded(width - digits.size(), ' ');
  return padded.append(digits);
}

}  // namespace

std::string formatUsing(const std::string& templ, const std::vector<UsingValue>& values) {
  std::string out;
  size_t next = 0;
  size_t pos = 0;
  bool anyField = false;
  for (;;) {
    while (pos < templ.size() && !isFieldStart(templ, pos)) out += templ[pos++];
    if (pos == templ.size()) {
      // Without a field no value is ever used up, so starting again would loop forever.
      if (!anyField || next == values.size()) break;
      pos = 0;  // values remain: the template starts again
      continue;
    }
    // Literal text before the first unfilled field is already out: "&: ##" with A, 5, B gives "A:
    // 5B: ".
    if (next == values.size()) break;
    anyField = true;
    const UsingValue& value = values[next++];
    if (templ[pos] == '&') {
      if (!value.isText) raiseError(13);
      out += value.text;
      ++pos;
    } else {
      size_t end = pos;
      bool commas = false;
      // Commas count towards the width, so "#,###" is five wide: 1234 fits as "1,234", 12345 grows
      // to "%12,345".
      while (end < templ.size() && (templ[end] == '#' || templ[end] == ',')) {
        commas = commas || templ[end] == ',';
        ++end;
      }
      if (value.isText) raiseError(13);
      out += formatNumber(value.number, end - pos, commas);
      pos = end;
    }
  }
  return out;
}

void printUsing(const std::string& templ, const std::vector<UsingValue>& values, bool endLine) {
  // Formatting runs inside the retried operation and finishes before anything is drawn.
  retriedOperation([&] { printText(formatUsing(templ, values), endLine); });
}

}  // namespace pc
