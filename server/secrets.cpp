/*
 * Draws room codes and seat tokens from one shared random device, with no seeded generator in
 * between, and compares tokens byte by byte to the end.
 */
#include "server/secrets.h"

#include <random>

#include "protocol/room_code.h"

namespace {

std::random_device& randomDevice() {
  static std::random_device device;
  return device;
}

}  // namespace

std::string newRoomCode() {
  std::uniform_int_distribution<size_t> letter(0, protocol::roomCodeAlphabet.size() - 1);
  std::string letters;
  for (int k = 0; k < protocol::roomCodeLetters; ++k) {
    letters += protocol::roomCodeAlphabet[letter(randomDevice())];
  }
  return protocol::formatRoomCode(letters);
}

std::string newSeatToken() {
  constexpr char digits[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    // Each word gives eight digits, lowest four bits first: 0x1f becomes "f1000000".
    uint32_t bits = randomDevice()();
    for (int k = 0; k < 8; ++k, bits >>= 4) token += digits[bits & 15];
  }
  return token;
}

bool sameToken(const std::string& given, const std::string& kept) {
  // Two empty tokens do not count as the same.
  if (given.size() != kept.size() || kept.empty()) return false;
  unsigned difference = 0;
  for (size_t k = 0; k < kept.size(); ++k)
    difference |= static_cast<unsigned char>(given[k] ^ kept[k]);
  return difference == 0;
}
