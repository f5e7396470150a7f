/*
 * Reads the three city files into a kept copy and builds the city table from that copy. Loading
 * ends by restoring the table once; a later restore needs no disk and undoes what happened to the
 * cities since. Sides run from 1 to 3 and sit at index side - 1.
 */
#include "server/city_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "cities/city_table.h"

namespace {

constexpr const char* cityFileNames[] = {"NATO.CTY", "WTO.CTY", "CITY.CTY"};

struct LoadedSide {
  std::array<City, maxCitiesPerSide> cities{};
  int16_t count = 0;
};
std::array<LoadedSide, 3> loaded;

}  // namespace

// A file that cannot be opened throws before restoreCityTable runs, so the city table itself is
// not touched by a failed load.
void loadCityFiles(const std::filesystem::path& folder) {
  for (int side = 1; side <= 3; ++side) {
    const std::filesystem::path path = folder / cityFileNames[side - 1];
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the city file " + path.string());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    LoadedSide& kept = loaded[side - 1];
    const int32_t length = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
    // The cap keeps the loop below inside the fixed array of cities.
    kept.count = static_cast<int16_t>(std::min<int32_t>(cityRecordCount(length), maxCitiesPerSide));
    for (int number = 1; number <= kept.count; ++number) {
      // Past the end of the file a record reads as zeros, as the game's record files do.
      std::array<uint8_t, cityRecordBytes> record{};
      const size_t start = static_cast<size_t>(number - 1) * cityRecordBytes;
      std::copy_n(bytes.begin() + start, std::min<size_t>(cityRecordBytes, bytes.size() - start),
                  record.begin());
      kept.cities[number - 1] = decodeCity(record);
    }
  }
  restoreCityTable();
}

void restoreCityTable() {
  for (int side = 1; side <= 3; ++side) {
    const LoadedSide& kept = loaded[side - 1];
    cityCount(side) = kept.count;
    // Goes over all slots, not just the first kept.count, so that nothing from a past war stays
    // behind the last city.
    for (int number = 1; number <= maxCitiesPerSide; ++number) {
      City city = kept.cities[number - 1];
      city.status = 0;
      city.survivors = city.population;
      cities(side, number) = city;
    }
  }
}
