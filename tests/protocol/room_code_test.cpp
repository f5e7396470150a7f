/*
 * Checks that canonicalRoomCode brings typed text to one written form or refuses it with nullopt,
 * and that the 32-character alphabet leaves out 0, O, 1 and I.
 */
#include "protocol/room_code.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct TypedCode {
  const char* typed;
  std::optional<std::string> written;
};

// Case does not matter and the hyphen may be missing, but a hyphen that is there must follow the
// fourth character: K7QM2-XPA is refused though K7QM2XPA passes.
const TypedCode typedCodes[] = {
    {"K7QM-2XPA", "K7QM-2XPA"},   {"k7qm-2xpa", "K7QM-2XPA"},  {"K7QM2XPA", "K7QM-2XPA"},
    {"k7qM2xPa", "K7QM-2XPA"},    {"K7QM-2XP0", std::nullopt}, {"K7QM-2XPO", std::nullopt},
    {"K7QM-2XP1", std::nullopt},  {"K7QM-2XPI", std::nullopt}, {"K7QM-2XP", std::nullopt},
    {"K7QM-2XPAB", std::nullopt}, {"K7QM2-XPA", std::nullopt}, {"", std::nullopt},
    {"K7QM 2XPA", std::nullopt},
};

TEST(RoomCode, TypedCodesAreWrittenInGroupsOfFourOrRefused) {
  for (const TypedCode& code : typedCodes) {
    EXPECT_EQ(protocol::canonicalRoomCode(code.typed), code.written) << code.typed;
  }
}

TEST(RoomCode, AlphabetHasNoLookAlikes) {
  EXPECT_EQ(protocol::roomCodeAlphabet.size(), 32u);
  for (char lookAlike : {'0', 'O', '1', 'I'}) {
    EXPECT_EQ(protocol::roomCodeAlphabet.find(lookAlike), std::string::npos) << lookAlike;
  }
}

}  // namespace
