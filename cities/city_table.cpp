/*
 * Holds the cities and the number in use for each side, and converts single cities to and from
 * their 28-byte records. Callers reach the table through references and change it in place; the
 * counts are kept separately, so storing a city does not raise its side's count.
 */
#include "cities/city_table.h"

#include <cassert>

namespace {

City table[3][maxCitiesPerSide];
int16_t counts[3];

// Offsets of the fields in a city record.
constexpr int nameAt = 0, xAt = 15, yAt = 17, populationAt = 19, survivorsAt = 23, statusAt = 27;

void putLittleEndian(std::span<uint8_t, cityRecordBytes> bytes, int at, uint32_t value, int width) {
  // The lowest byte goes first: 0x1234 in width 2 becomes 34 12.
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getLittleEndian(std::span<const uint8_t, cityRecordBytes> bytes, int at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

}  // namespace

void encodeCity(const City& city, std::span<uint8_t, cityRecordBytes> bytes) {
  for (int i = 0; i < 15; ++i) bytes[nameAt + i] = static_cast<uint8_t>(city.name[i]);
  putLittleEndian(bytes, xAt, static_cast<uint16_t>(city.x), 2);
  putLittleEndian(bytes, yAt, static_cast<uint16_t>(city.y), 2);
  putLittleEndian(bytes, populationAt, static_cast<uint32_t>(city.population), 4);
  putLittleEndian(bytes, survivorsAt, static_cast<uint32_t>(city.survivors), 4);
  bytes[statusAt] = city.status;
}

int32_t cityRecordCount(int32_t length) {
  int32_t whole = length / cityRecordBytes;
  int32_t rest = length % cityRecordBytes;
  // An exact half rounds to the even count: 42 bytes (1 whole, 14 left) give 2, and 70 bytes (2
  // whole, 14 left) stay 2.
  if (2 * rest > cityRecordBytes || (2 * rest == cityRecordBytes && whole % 2 == 1)) ++whole;
  return whole;
}

City decodeCity(std::span<const uint8_t, cityRecordBytes> bytes) {
  City city;
  for (int i = 0; i < 15; ++i) city.name[i] = static_cast<char>(bytes[nameAt + i]);
  // The narrowing cast restores the sign: FF FF reads as 65535 and becomes -1.
  city.x = static_cast<int16_t>(getLittleEndian(bytes, xAt, 2));
  city.y = static_cast<int16_t>(getLittleEndian(bytes, yAt, 2));
  city.population = static_cast<int32_t>(getLittleEndian(bytes, populationAt, 4));
  city.survivors = static_cast<int32_t>(getLittleEndian(bytes, survivorsAt, 4));
  city.status = bytes[statusAt];
  return city;
}

City& cities(int side, int number) {
  // Sides and numbers count from 1. The assert is gone in builds with NDEBUG, so callers must keep
  // the range themselves.
  assert(side >= 1 && side <= 3 && number >= 1 && number <= maxCitiesPerSide);
  return table[side - 1][number - 1];
}

int16_t& cityCount(int side) {
  assert(side >= 1 && side <= 3);
  return counts[side - 1];
}

void createCityTable() {
  for (auto& side : table)
    for (City& city : side) city = City{};
  for (int16_t& count : counts) count = 0;
}
