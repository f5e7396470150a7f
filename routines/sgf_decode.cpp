/*
 * Holds the rules of the run-length picture format and a decoder that applies them to a file in
 * memory. The first byte selects the size, then pairs of colour and count fill the rows from the
 * top, and one flag byte may follow.
 */
#include "routines/sgf_decode.h"

#include <algorithm>
#include <cstddef>

std::optional<SgfSize> sgfPictureSize(int modeByte) {
  switch (modeByte) {
    case 1:
    case 7:
    case 13:
      return SgfSize{320, 200};
    case 2:
    case 8:
      return SgfSize{640, 200};
    case 3:
      return SgfSize{720, 348};
    case 4:
      return SgfSize{640, 400};
    case 9:
    case 10:
      return SgfSize{640, 350};
    case 11:
    case 12:
      return SgfSize{640, 480};
    default:
      return std::nullopt;
  }
}

// With x 0 and count 5 the run covers 0 to 4 and the next starts at 4, repainting that pixel. With
// x 10 and count 0 it still sets pixel 10, and the next starts at 9.
SgfRunPlace placeSgfRun(int x, int count) {
  int last = count > 1 ? x + count - 1 : x;
  return {x, last, x + count - 1};
}

SgfPicture decodeSgf(std::span<const uint8_t> bytes) {
  SgfPicture picture;
  if (bytes.empty()) return picture;
  std::optional<SgfSize> size = sgfPictureSize(bytes[0]);
  if (!size) return picture;
  picture.mode = bytes[0];
  picture.width = size->width;
  picture.height = size->height;
  picture.pixels.assign(static_cast<size_t>(size->width) * size->height, 0);

  size_t position = 1;
  for (int y = 0; y < size->height; ++y) {
    uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * size->width;
    int x = 0;
    while (!sgfRowComplete(x, size->width)) {
      // A run cut off by the end of the file ends the picture: the zeros read past
      // the end would only move x backwards for ever.
      if (bytes.size() - position < 2) return picture;
      uint8_t colour = bytes[position];
      SgfRunPlace run = placeSgfRun(x, bytes[position + 1]);
      position += 2;
      // Zero counts can take x below 0 and a long run can pass the right edge; clipping keeps the
      // fill inside this row.
      int first = std::max(run.first, 0);
      int last = std::min(run.last, size->width - 1);
      if (first <= last) std::fill(row + first, row + last + 1, colour);
      x = run.nextX;
    }
  }
  picture.complete = true;
  if (position < bytes.size()) picture.flags = bytes[position];
  return picture;
}
