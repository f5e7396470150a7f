// Any bytes as a war record: decoding refuses it with a reason or reads it, never
// crashes, and what it reads is written again as the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/war_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const protocol::DecodedWarRecord decoded = protocol::decodeWarRecord(text);
  if (!decoded.record) {
    if (decoded.error.empty()) std::abort();
    return 0;
  }
  if (protocol::encodeWarRecord(*decoded.record) != text) std::abort();
  return 0;
}
