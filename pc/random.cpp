#include "pc/random.h"

#include <cstdint>
#include <cstring>

#include "pc/host.h"
#include "pc/internal/service_reset.h"

namespace pc {

namespace {
// A 32-bit xorshift generator; any uniform sequence will do for the game.
uint32_t randomState = 0x2545F491u;
}  // namespace

void resetRandom() {
  randomState = 0x2545F491u;
}

float randomUnit() {
  randomState ^= randomState << 13;
  randomState ^= randomState >> 17;
  randomState ^= randomState << 5;
  // 24 bits give every value a float can hold below 1 without rounding up to 1.
  return static_cast<float>(randomState >> 8) / 16777216.0f;
}

void seedRandom(double x) {
  if (auto fixed = host().fixedSeed()) x = *fixed;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  uint32_t state = static_cast<uint32_t>(bits ^ (bits >> 32)) * 2654435761u;
  randomState = state ? state : 0x2545F491u;
  for (int i = 0; i < 8; ++i) randomUnit();
}

}  // namespace pc
