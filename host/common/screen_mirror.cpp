#include "host/common/screen_mirror.h"

#include "host/common/screen_text.h"
#include "pc/screen.h"
#include "pc/state.h"

void ScreenMirror::printed(int row, int column, const std::string& text) {
  const pc::DisplayState& display = pc::displayState();
  if (!display.mode) return;
  if (display.mode->mode != mode) {
    mode = display.mode->mode;
    rows = display.mode->rows;
    columns = display.mode->columns;
    used.assign(static_cast<size_t>(rows * columns), false);
  }
  // Wrapped text goes on at the start of the next row; a scroll keeps it on the last.
  int r = row - 1, c = column - 1;
  for (size_t i = 0; i < text.size(); ++i) {
    used[static_cast<size_t>(r * columns + c)] = true;
    if (++c == columns) {
      c = 0;
      if (r + 1 < rows) ++r;
    }
  }
}

std::vector<std::string> ScreenMirror::lines() const {
  if (pc::currentScreenMode() != mode || mode == 0) return {};
  // A cell that a picture drew over reads as no character: blank.
  const std::string text = visibleScreenText(
      [this](int row, int column) {
        return row < rows && column < columns && used[static_cast<size_t>(row * columns + column)];
      },
      ' ');
  // Split by hand rather than with a string stream, which would bring the C++ locales
  // into the browser's download.
  std::vector<std::string> result;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t first = text.find_first_not_of(' ', start);
    if (first != std::string::npos && first < end)
      result.push_back(text.substr(first, end - first));
    start = end + 1;
  }
  return result;
}
