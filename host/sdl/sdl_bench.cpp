// What the SDL host costs: presenting a frame, and a poll of the input.
#include <benchmark/benchmark.h>

#include <cstdlib>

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

void presentFrame(benchmark::State& state) {
  useStandInDisplayWithoutDesktop();
  resetPcState();
  SdlHost host;
  installHost(&host);
  setScreenMode(static_cast<int>(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    plot(n % 320, (n / 320) % 200, n % 16);  // a change, so that the frame is drawn
    ++n;
    benchmark::DoNotOptimize(host.window().present());
  }
  installHost(nullptr);
}
BENCHMARK(presentFrame)->Arg(9)->Arg(8)->Arg(7)->Unit(benchmark::kMicrosecond);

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
