// What the SDL host costs: presenting a frame, and a poll of the input.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "display/pc_state.h"
#include "display/services.h"
#include "host/sdl/sdl_host.h"

namespace {

// Without a desktop the host runs on SDL's stand-in display.
void useStandInDisplayWithoutDesktop() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A frame after one pixel was plotted, and one after the whole page was repainted.
void presentFrame(benchmark::State& state) {
  useStandInDisplayWithoutDesktop();
  resetPcState();
  SdlHost host;
  installHost(&host);
  setScreenMode(static_cast<int>(state.range(0)));
  bool wholePage = state.range(1) != 0;
  int n = 0;
  for (auto _ : state) {
    if (wholePage) {
      fillBox(0, 0, 639, 479, n % 16);
    } else {
      plot(n % 320, (n / 320) % 200, n % 16);
    }
    ++n;
    benchmark::DoNotOptimize(host.window().present());
  }
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + host.window().presenterName());
  installHost(nullptr);
}
// The game's thread, and the whole process (a software GL renders on threads of its own).
void frameCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "wholePage"})->Args({9, 0})->Args({9, 1})->Args({8, 0})->Args({7, 1});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(presentFrame)->Apply(frameCases);
BENCHMARK(presentFrame)->Apply(frameCases)->MeasureProcessCPUTime();

void pollInput(benchmark::State& state) {
  useStandInDisplayWithoutDesktop();
  resetPcState();
  SdlHost host;
  installHost(&host);
  setScreenMode(9);
  for (auto _ : state) host.service(0, false);
  installHost(nullptr);
}
BENCHMARK(pollInput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
