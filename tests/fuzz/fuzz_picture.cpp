// Any bytes as a picture file: decoding must end, stay in bounds and agree with its sizes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "routines/sgf_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SgfPicture picture = decodeSgf(std::span(data, size));
  if (picture.mode == 0) {
    if (!picture.pixels.empty()) std::abort();
    return 0;
  }
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) std::abort();
  if (picture.flags < 0 || picture.flags > 255) std::abort();
  return 0;
}
