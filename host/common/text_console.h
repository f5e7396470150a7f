#pragma once
// The PC's text console before any screen mode: what the program prints there, kept as
// the 80 x 25 screen shows it, so that scripts and shots can read it and a window show it.
#include <cstdint>
#include <string>
#include <vector>

class TextConsole {
 public:
  // Text with "\n" line ends; a line longer than the screen wraps.
  void write(const std::string& text);
  // The console's rows without trailing blanks, one a line, as for a graphics screen.
  std::string text() const;
  // The rows from the top of the screen, as printed (blanks kept).
  const std::vector<std::string>& shownRows() const { return rows; }
  uint64_t version() const { return changes; }
  void clear();

 private:
  std::vector<std::string> rows{std::string()};
  uint64_t changes = 0;
};
