#pragma once
// The text of the visible page for reading aloud or by a screen reader: only the cells
// that text was printed into since the screen mode was set, read back from the screen,
// so what was cleared or scrolled away is gone and pictures add nothing.
#include <string>
#include <vector>

class ScreenMirror {
 public:
  // From Host::textPrinted.
  void printed(int row, int column, const std::string& text);
  // The rows that hold text, top to bottom, without blanks at either end.
  std::vector<std::string> lines() const;

 private:
  int mode = 0;
  int rows = 0, columns = 0;
  std::vector<bool> used;  // a cell a text row and column, 0-based
};
