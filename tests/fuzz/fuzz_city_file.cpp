// Any bytes as the three city files: loading must keep every count within the table.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/screen.h"

namespace {

void writeFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inFolder = [] {
    auto folder =
        std::filesystem::temp_directory_path() / ("skarnfeld-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return true;
  }();
  (void)inFolder;
  // The first two bytes say where the input is cut into the NATO, WTO and neutral files.
  size_t first = size > 0 ? data[0] * size / 256 : 0;
  size_t second = size > 1 ? first + data[1] * (size - first) / 256 : first;
  writeFile("NATO.CTY", data, first);
  writeFile("WTO.CTY", data + first, second - first);
  writeFile("CITY.CTY", data + second, size - second);
  HeadlessHost host;
  int exitCode = runHeadless(host, [] {
    pc::setScreenMode(9);
    createCityTable();
    loadCityDatabase();
    for (int side = 1; side <= 3; ++side) {
      if (cityCount(side) < 0 || cityCount(side) > maxCitiesPerSide) std::abort();
      for (int n = 1; n <= cityCount(side); ++n) (void)cities(side, n).population;
    }
  });
  if (exitCode != 0) std::abort();
  return 0;
}
