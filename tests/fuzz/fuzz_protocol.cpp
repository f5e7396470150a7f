// Any bytes as a message of either direction: decoding refuses or reads it, never
// crashes, and what it reads comes back the same from its own encoding.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/codec.h"

namespace {

template <class Message>
void checkRoundTrip(const protocol::Decoded<Message>& decoded,
                    protocol::Decoded<Message> (*decode)(std::string_view)) {
  if (!decoded.message) {
    if (decoded.error.message.empty()) std::abort();
    return;
  }
  const protocol::Decoded<Message> again = decode(protocol::encode(*decoded.message));
  if (!again.message || !(*again.message == *decoded.message)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkRoundTrip(protocol::decodeClientMessage(text), protocol::decodeClientMessage);
  checkRoundTrip(protocol::decodeServerMessage(text), protocol::decodeServerMessage);
  return 0;
}
