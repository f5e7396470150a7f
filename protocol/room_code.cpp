/*
 * Checks a typed room code and brings it to the one written form, so that differently typed copies
 * of a code compare equal.
 */
#include "protocol/room_code.h"

namespace protocol {

std::optional<std::string> canonicalRoomCode(std::string_view typed) {
  // The dash counts only as the fifth character. Without it eight characters remain, so the call
  // below cannot come back here.
  if (typed.size() == roomCodeLetters + 1 && typed[4] == '-') {
    std::string joined(typed.substr(0, 4));
    joined += typed.substr(5);
    return canonicalRoomCode(joined);
  }
  if (typed.size() != roomCodeLetters) return std::nullopt;
  std::string letters;
  for (char c : typed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (roomCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    letters += c;
  }
  return formatRoomCode(letters);
}

// Does no checking itself; substr throws when given fewer than four letters.
std::string formatRoomCode(std::string_view letters) {
  std::string code(letters.substr(0, 4));
  code += '-';
  code += letters.substr(4);
  return code;
}

}  // namespace protocol
