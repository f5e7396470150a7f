#pragma once
// The Top 10 table: its 22-byte records and the file "TOP10.DAT" that keeps them.
#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr int topTenPlaces = 10;
constexpr int topTenNameLength = 20;
constexpr int topTenRecordBytes = 22;
inline const std::string topTenFileName = "TOP10.DAT";

struct TopTenEntry {
  std::array<char, topTenNameLength> name{};  // blank-padded; all zero in a place never filled
  int16_t score = 0;
};

void encodeTopTenEntry(const TopTenEntry& entry, std::span<uint8_t, topTenRecordBytes> bytes);
TopTenEntry decodeTopTenEntry(std::span<const uint8_t, topTenRecordBytes> bytes);

// Places 1 to 10, best first: place i is entries[i - 1].
struct TopTen {
  std::array<TopTenEntry, topTenPlaces> entries;
  TopTenEntry& place(int i) { return entries[i - 1]; }
  const TopTenEntry& place(int i) const { return entries[i - 1]; }
};

// Reads the first ten records; missing ones read as empty places. A missing file is
// created empty.
TopTen readTopTen();
// Writes exactly ten records; the old file stays whole until the new one is complete.
void writeTopTen(const TopTen& table);

// The first place whose score the new score reaches (an equal score goes above), or 0.
int topTenPlace(const TopTen& table, int16_t score);
// Moves places `place` to 9 one down (the tenth is lost) and puts the entry there;
// the name is cut to 20 characters and blank-padded.
void enterTopTen(TopTen& table, int place, const std::string& name, int16_t score);
