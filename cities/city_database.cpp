#include "cities/city_database.h"

#include <algorithm>
#include <array>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "pc/files.h"
#include "pc/screen.h"
#include "routines/utilities.h"

namespace {

// City file s holds the cities of side s.
constexpr const char* cityFileNames[] = {"NATO.CTY", "WTO.CTY", "CITY.CTY"};

}  // namespace

void loadCityDatabase() {
  pc::clearScreen();
  printCentered(12, "Loading Database. Please Wait");
  for (int side = 1; side <= 3; ++side) {
    pc::openFile(cityFileNames[side - 1], side, pc::FileKind::record, cityRecordBytes);
  }
  for (int side = 1; side <= 3; ++side) {
    const int32_t length = pc::fileLength(side);
    // The table holds 100 cities a side; further records of a longer file are ignored.
    int32_t count = std::min<int32_t>(cityRecordCount(length), maxCitiesPerSide);
    for (int number = 1; number <= count; ++number) {
      std::array<uint8_t, cityRecordBytes> record{};
      pc::readRecord(side, number, record);
      cities(side, number) = decodeCity(record);
    }
    cityCount(side) = static_cast<int16_t>(count);
  }
  pc::closeFiles();
}
