#pragma once
// The SGF run-length picture format: the picture size of each mode byte, the rule
// that places one run in a row, and a pure decoder of a whole file held in memory.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct SgfSize {
  int width = 0, height = 0;
};

// The picture size a mode byte names, or nothing when the byte is refused.
std::optional<SgfSize> sgfPictureSize(int modeByte);

// One run (colour, count) of a row, started at x: it sets the pixels first..last
// (before clipping) and the next run starts at nextX. Runs overlap by one pixel; a
// count of 1 leaves x where it was and a count of 0 moves it one pixel back.
struct SgfRunPlace {
  int first = 0, last = 0, nextX = 0;
};
SgfRunPlace placeSgfRun(int x, int count);

// A row is complete once x has reached the last pixel column.
inline bool sgfRowComplete(int x, int width) {
  return x >= width - 1;
}

struct SgfPicture {
  int mode = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour bytes, width * height, row by row
  int flags = 0;
  bool complete = false;  // every row reached its end before the bytes ran out
};

// Decodes a whole file. A refused mode byte gives mode 0 and no pixels. A file that
// ends before its rows are complete keeps what was drawn, with flags 0.
SgfPicture decodeSgf(std::span<const uint8_t> bytes);
