#pragma once
// The 22 bytes of one Top 10 place as the file holds it, made by hand for the tests.
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<uint8_t> topTenRecord(const std::string& name, int score) {
  std::vector<uint8_t> bytes(name.begin(), name.end());
  bytes.resize(20, ' ');
  bytes.push_back(static_cast<uint8_t>(score & 0xff));
  bytes.push_back(static_cast<uint8_t>((score >> 8) & 0xff));
  return bytes;
}
