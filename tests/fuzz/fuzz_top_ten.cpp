// Any bytes as TOP10.DAT: reading and showing the table must stay within its ten places.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "scoring/scoring_screen.h"
#include "scoring/top_ten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool inFolder = [] {
    auto folder =
        std::filesystem::temp_directory_path() / ("skarnfeld-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return true;
  }();
  (void)inFolder;
  std::ofstream(topTenFileName, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
  HeadlessHost host;
  host.setScript("key enter\n");  // ends the table's wait for a key
  int exitCode = runHeadless(host, [] {
    pc::setScreenMode(9);
    TopTen table = readTopTen();
    for (int i = 1; i <= topTenPlaces; ++i) (void)table.place(i).score;
    runScoring(0);
  });
  if (exitCode != 0) std::abort();
  return 0;
}
