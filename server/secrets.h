#pragma once
// The room codes and seat tokens, drawn from the system's random device.
#include <string>

// Eight letters of the room code alphabet, written "K7QM-2XPA".
std::string newRoomCode();
// 128 random bits as 32 small hexadecimal digits.
std::string newSeatToken();
// Compares two tokens in a time that does not depend on where they differ.
bool sameToken(const std::string& given, const std::string& kept);
