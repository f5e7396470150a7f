// Costs of the device services on whole screens.
#include <benchmark/benchmark.h>

#include <string>

#include "host/headless/headless_host.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "pc/text.h"

namespace {

// A headless PC in mode 9 for the duration of one benchmark.
struct ModeNine {
  // The host is a member, so it is still alive when the destructor body below runs.
  HeadlessHost host;
  ModeNine() {
    pc::resetPcState();
    pc::installHost(&host);
    pc::setScreenMode(9);
  }
  // The installed pointer is taken back before the host member is destroyed, so the services never
  // hold a dead host when the next benchmark starts.
  ~ModeNine() { pc::installHost(nullptr); }
};

void plotWholeScreen(benchmark::State& state) {
  ModeNine pc;
  for (auto _ : state)
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) pc::plot(x, y, (x + y) & 15);
  // One item is one pixel: 640 * 350 = 224000 a pass.
  state.SetItemsProcessed(state.iterations() * 640 * 350);
}
BENCHMARK(plotWholeScreen)->Unit(benchmark::kMillisecond);

void drawLineWholeScreen(benchmark::State& state) {
  ModeNine pc;
  for (auto _ : state) {
    for (int y = 0; y < 350; ++y) pc::drawLine(0, y, 639, y, y & 15);
    for (int x = 0; x < 640; ++x) pc::drawLine(x, 0, x, 349, x & 15);
  }
}
BENCHMARK(drawLineWholeScreen)->Unit(benchmark::kMicrosecond);

void fillBoxWholeScreen(benchmark::State& state) {
  ModeNine pc;
  int colour = 0;
  // The mask wraps the colour from 15 back to 0, and consecutive passes paint different colours.
  for (auto _ : state) pc::fillBox(0, 0, 639, 349, ++colour & 15);
}
BENCHMARK(fillBoxWholeScreen)->Unit(benchmark::kMicrosecond);

void floodFillWholeScreen(benchmark::State& state) {
  ModeNine pc;
  int colour = 1;
  for (auto _ : state) {
    // Runs through 1 to 14 (1 gives 2, 14 gives 1), so the fill never takes the border colour 15
    // and always differs from the previous pass.
    colour = colour % 14 + 1;
    pc::floodFill(320, 175, colour, 15);
  }
}
BENCHMARK(floodFillWholeScreen)->Unit(benchmark::kMillisecond);

void scrollWholeScreen(benchmark::State& state) {
  ModeNine pc;
  pc::locate(24, 1);
  for (auto _ : state) pc::printText("", true);
}
BENCHMARK(scrollWholeScreen)->Unit(benchmark::kMicrosecond);

void printEightyColumns(benchmark::State& state) {
  ModeNine pc;
  std::string line(80, 'W');
  for (auto _ : state) {
    // Back to the same row each pass, so the same 80 cells are overprinted.
    pc::locate(5, 1);
    pc::printText(line, false);
  }
}
BENCHMARK(printEightyColumns)->Unit(benchmark::kMicrosecond);

}  // namespace
