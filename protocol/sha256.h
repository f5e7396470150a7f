#pragma once
// SHA-256 of a run of bytes, as 64 small hexadecimal digits: the identity of a city file.
#include <string>
#include <string_view>

namespace protocol {

std::string sha256Hex(std::string_view bytes);

}  // namespace protocol
