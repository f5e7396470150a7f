/*
 * Builds City values in memory, turns them into fixed-size records with encodeCity, and checks the
 * result from two sides: against bytes written out by hand, and by passing it through decodeCity
 * and comparing the fields one by one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "cities/city_table.h"

namespace {

// Blanks fill the name first because the copy brings no terminating zero. The name must fit the
// array.
City makeCity(const char* name, int16_t x, int16_t y, int32_t population, int32_t survivors,
              uint8_t status) {
  City city;
  city.name.fill(' ');
  std::memcpy(city.name.data(), name, std::strlen(name));
  city.x = x;
  city.y = y;
  city.population = population;
  city.survivors = survivors;
  city.status = status;
  return city;
}

TEST(CityRecord, FieldsAreLaidOutLittleEndianAtTheirOffsets) {
  City city = makeCity("Oslo", 0x0102, 0x0304, 0x05060708, 0x090A0B0C, 1);
  std::array<uint8_t, cityRecordBytes> bytes{};
  encodeCity(city, bytes);
  // The name takes bytes 0 to 14, then x starts at 15, y at 17, population at 19, survivors at 23,
  // and status is byte 27.
  const std::array<uint8_t, cityRecordBytes> expected = {
      'O', 's',  'l',  'o',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
      ' ', 0x02, 0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 0x0C, 0x0B, 0x0A, 0x09, 0x01};
  EXPECT_EQ(bytes, expected);
}

TEST(CityRecord, DecodingGivesBackWhatWasEncoded) {
  const City cases[] = {
      makeCity("Karl-Marx-Stadt", 639, 189, 246334, 123167, 1),  // a name of the full width
      makeCity("Rome", -1, -32768, -5, 2147483647, 0),           // signed extremes
      City{},                                                    // an unused entry
  };
  for (const City& city : cases) {
    std::array<uint8_t, cityRecordBytes> bytes{};
    encodeCity(city, bytes);
    City back = decodeCity(bytes);
    EXPECT_EQ(back.name, city.name);
    EXPECT_EQ(back.x, city.x);
    EXPECT_EQ(back.y, city.y);
    EXPECT_EQ(back.population, city.population);
    EXPECT_EQ(back.survivors, city.survivors);
    EXPECT_EQ(back.status, city.status);
  }
}

TEST(CityRecord, NegativeNumbersAreTwosComplement) {
  std::array<uint8_t, cityRecordBytes> bytes{};
  encodeCity(makeCity("X", -2, 0, -1, 0, 0), bytes);
  // -2 is 0xFFFE in 16 bits and the low byte comes first, so 0xFE stands before 0xFF.
  EXPECT_EQ(bytes[15], 0xFE);
  EXPECT_EQ(bytes[16], 0xFF);
  for (int i = 19; i < 23; ++i) EXPECT_EQ(bytes[i], 0xFF) << i;
}

}  // namespace
