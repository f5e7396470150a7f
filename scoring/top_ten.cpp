/*
 * Keeps the Top 10 in memory and on disk. Reading and writing go through the same 22-byte record
 * layout, a name followed by a score, and topTenPlace finds the place that enterTopTen then fills.
 */
#include "scoring/top_ten.h"

#include <algorithm>
#include <vector>

#include "pc/file_replace.h"
#include "pc/files.h"

void encodeTopTenEntry(const TopTenEntry& entry, std::span<uint8_t, topTenRecordBytes> bytes) {
  std::copy(entry.name.begin(), entry.name.end(), bytes.begin());
  // The score is stored low byte first: 14500 is 0x38A4, so byte 20 gets 0xA4 and byte 21 gets
  // 0x38.
  auto score = static_cast<uint16_t>(entry.score);
  bytes[20] = static_cast<uint8_t>(score & 0xff);
  bytes[21] = static_cast<uint8_t>(score >> 8);
}

TopTenEntry decodeTopTenEntry(std::span<const uint8_t, topTenRecordBytes> bytes) {
  TopTenEntry entry;
  std::copy(bytes.begin(), bytes.begin() + topTenNameLength, entry.name.begin());
  entry.score = static_cast<int16_t>(static_cast<uint16_t>(bytes[20] | (bytes[21] << 8)));
  return entry;
}

TopTen readTopTen() {
  TopTen table;
  pc::openFile(topTenFileName, 1, pc::FileKind::record, topTenRecordBytes);
  for (int i = 1; i <= topTenPlaces; ++i) {
    std::array<uint8_t, topTenRecordBytes> record{};
    pc::readRecord(1, i, record);
    table.place(i) = decodeTopTenEntry(record);
  }
  pc::closeFiles(1);
  return table;
}

void writeTopTen(const TopTen& table) {
  std::vector<uint8_t> contents(topTenPlaces * topTenRecordBytes);
  for (int i = 1; i <= topTenPlaces; ++i) {
    encodeTopTenEntry(table.place(i),
                      std::span<uint8_t, topTenRecordBytes>(
                          contents.data() + (i - 1) * topTenRecordBytes, topTenRecordBytes));
  }
  pc::replaceFile(topTenFileName, contents);
}

// Relies on the places being in descending order. Against 9000, 7000, 7000 a new 7000 gets place
// 2.
int topTenPlace(const TopTen& table, int16_t score) {
  for (int i = 1; i <= topTenPlaces; ++i) {
    if (table.place(i).score <= score) return i;
  }
  return 0;
}

void enterTopTen(TopTen& table, int place, const std::string& name, int16_t score) {
  // Runs from the bottom up, so that each entry is copied before it is overwritten. The place must
  // be 1 to 10; for 10 nothing moves.
  for (int j = topTenPlaces - 1; j >= place; --j) table.place(j + 1) = table.place(j);
  TopTenEntry& entry = table.place(place);
  entry.name.fill(' ');
  std::copy_n(name.begin(), std::min<size_t>(name.size(), topTenNameLength), entry.name.begin());
  entry.score = score;
}
