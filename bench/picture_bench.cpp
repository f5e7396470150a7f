// How long a full-screen picture takes to decode, in memory and through the services.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/host.h"
#include "pc/state.h"
#include "routines/picture.h"
#include "routines/sgf_decode.h"

namespace {

const std::filesystem::path dataDir =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

std::vector<uint8_t> shippedPicture(const char* name) {
  std::ifstream in(dataDir / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void decodeWelcomePicture(benchmark::State& state) {
  std::vector<uint8_t> bytes = shippedPicture("WELCOME.SGF");
  if (decodeSgf(bytes).mode != 9) {
    state.SkipWithError("data/WELCOME.SGF not found");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(decodeSgf(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(decodeWelcomePicture)->Unit(benchmark::kMicrosecond);

// The worst case of mode 9: every pixel a run of its own.
void decodeSinglePixelRuns(benchmark::State& state) {
  std::vector<uint8_t> bytes{9};
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 639; ++x) {
      bytes.push_back(static_cast<uint8_t>((x + y) & 15));
      bytes.push_back(2);
    }
  }
  bytes.push_back(0);
  for (auto _ : state) benchmark::DoNotOptimize(decodeSgf(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(decodeSinglePixelRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

// The town picture (no closing effects) read byte by byte and drawn run by run.
void showTownPicture(benchmark::State& state) {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dataDir);
  HeadlessHost host;
  pc::resetPcState();
  pc::installHost(&host);
  for (auto _ : state) showPicture("CITYPIC.SGF");
  pc::installHost(nullptr);
  std::filesystem::current_path(previous);
}
BENCHMARK(showTownPicture)->Unit(benchmark::kMillisecond);
