#pragma once
// Room codes: eight characters of an alphabet without the look-alikes 0, O, 1 and I,
// written in two groups of four ("K7QM-2XPA").
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

constexpr std::string_view roomCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int roomCodeLetters = 8;

// The code in its written form from what a player typed: small letters made capital,
// the dash optional; empty when it is no room code.
std::optional<std::string> canonicalRoomCode(std::string_view typed);

// The written form of eight letters of the alphabet.
std::string formatRoomCode(std::string_view letters);

}  // namespace protocol
