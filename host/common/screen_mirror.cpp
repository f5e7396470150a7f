#include "host/common/screen_mirror.h"

#include <sstream>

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
  std::istringstream text(visibleScreenText(
      [this](int row, int column) {
        return row < rows && column < columns && used[static_cast<size_t>(row * columns + column)];
      },
      ' '));
  std::vector<std::string> result;
  for (std::string line; std::getline(text, line);) {
    size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) result.push_back(line.substr(first));
  }
  return result;
}
