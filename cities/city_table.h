#pragma once
// The city record and the city table of all three sides.
#include <array>
#include <cstdint>
#include <span>

enum Side : int { sideNato = 1, sideWto = 2, sideNeutral = 3 };

constexpr int maxCitiesPerSide = 100;
constexpr int cityRecordBytes = 28;

struct City {
  std::array<char, 15> name{};  // blank-padded; all zero in an unused entry
  int16_t x = 0, y = 0;
  int32_t population = 0, survivors = 0;
  uint8_t status = 0;  // 1 when hit in the current war
};

void encodeCity(const City& city, std::span<uint8_t, cityRecordBytes> bytes);
City decodeCity(std::span<const uint8_t, cityRecordBytes> bytes);

// The number of records in a city file: its length / 28, rounded with halves to even, so
// a trailing fragment of more than 14 bytes counts as a record (read as zeros past the end).
int32_t cityRecordCount(int32_t length);

// cities(side, number) with side 1..3 and number 1..100; cityCount(side).
City& cities(int side, int number);
int16_t& cityCount(int side);
// Creates the table and the counts with every byte zero.
void createCityTable();
