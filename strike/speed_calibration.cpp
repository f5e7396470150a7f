#include "strike/speed_calibration.h"

#include <cmath>

#include "pc/clock.h"

// The factor is held at 2000 at most. The strike paces its flight by the clock at
// 22 x factor / 5 cycles a second (22 pixels a second at a step of 5 / factor pixels), so
// the factor sets only the cost: at 2000, 8800 cycles of thirty missiles a second take
// about 2% of a core (2 microseconds a cycle on the machine it was measured on), while
// that machine's own count, 147,000, would make the cycles alone cost over a whole core.
// Steps finer than 1/400 pixel show nothing more on the screen.
constexpr double maxSpeedFactor = 2000;

int16_t calibrateSpeed() {
  // Counts timer polls for 0.75 s. The elapsed time is taken modulo a day so that a
  // midnight wrap of the timer does not stop the loop early or make it run on.
  float passes = 0;
  float start = pc::timerSeconds();
  for (;;) {
    float elapsed = pc::timerSeconds() - start;
    if (elapsed < 0) elapsed += 86400.0f;
    if (!(elapsed < 0.75f)) break;
    passes += 1;
  }
  double factor = std::nearbyint(passes / 55.875);
  if (factor > maxSpeedFactor) factor = maxSpeedFactor;
  return static_cast<int16_t>(factor);
}
