// What the SDL host costs: presenting a frame, and a poll of the input; and how far the
// picture runs ahead of the sound at the end of the replay's falling bomb.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "host/sdl/sdl_host.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/state.h"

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
  pc::resetPcState();
  SdlHost host;
  pc::installHost(&host);
  pc::setScreenMode(static_cast<int>(state.range(0)));
  bool wholePage = state.range(1) != 0;
  int n = 0;
  for (auto _ : state) {
    if (wholePage) {
      pc::fillBox(0, 0, 639, 479, n % 16);
    } else {
      pc::plot(n % 320, (n / 320) % 200, n % 16);
    }
    ++n;
    benchmark::DoNotOptimize(host.window().present());
  }
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + host.window().presenterName());
  pc::installHost(nullptr);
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
  pc::resetPcState();
  SdlHost host;
  pc::installHost(&host);
  pc::setScreenMode(9);
  for (auto _ : state) host.service(0, false);
  pc::installHost(nullptr);
}
BENCHMARK(pollInput)->Unit(benchmark::kMicrosecond);

// The last hundred steps of the falling bomb, a tone of a tenth of a tick and a plotted
// point each, as the replay draws them. The bomb's last pixel is on the window when the
// frame after its plot is presented; its sound ends when the device has rendered the
// last tone (on a real device its output latency comes on top).
void bombWhistleEnd(benchmark::State& state) {
  useStandInDisplayWithoutDesktop();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  pc::resetPcState();
  SdlHost host;
  pc::installHost(&host);
  pc::setScreenMode(9);
  host.audio().isOpen();
  double apart = 0;
  for (auto _ : state) {
    // The fall follows a pause (the replay's picture), as in the game.
    host.service(host.monotonicSeconds() + 0.2, false);
    float x = 100, y = 0;
    for (int frequency = 300; frequency >= 200; --frequency) {
      pc::playTone(frequency, 0.1);
      x += 0.1225f;
      y += 0.125f;
      pc::plot(x, y, 7);
    }
    while (host.window().needsFrame()) host.service(host.monotonicSeconds() + 0.0002, false);
    double pixel = host.monotonicSeconds();
    while (!host.audio().drained()) host.service(host.monotonicSeconds() + 0.0002, false);
    apart = host.monotonicSeconds() - pixel;
  }
  state.counters["lead_ms"] = host.toneLead() * 1000;
  state.counters["sound_end_after_pixel_ms"] = apart * 1000;
  pc::installHost(nullptr);
}
BENCHMARK(bombWhistleEnd)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
