#pragma once
// The names listed on a planning screen, by the text row and column where each starts.
#include <string>
#include <vector>

constexpr int screenColumns = 80;

struct ScreenNameMap {
  int firstRow = 0, lastRow = -1;
  std::vector<std::string> entries;  // screenColumns a row, empty where no name starts
};

inline ScreenNameMap createScreenNameMap(int firstRow, int lastRow) {
  return {firstRow, lastRow,
          std::vector<std::string>(static_cast<size_t>((lastRow - firstRow + 1) * screenColumns))};
}

inline bool rowInMap(const ScreenNameMap& map, int row) {
  return row >= map.firstRow && row <= map.lastRow;
}

inline std::string& mapEntry(ScreenNameMap& map, int row, int column) {
  return map.entries[static_cast<size_t>((row - map.firstRow) * screenColumns + column - 1)];
}

inline const std::string& mapEntry(const ScreenNameMap& map, int row, int column) {
  return map.entries[static_cast<size_t>((row - map.firstRow) * screenColumns + column - 1)];
}
