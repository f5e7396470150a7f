#include "shell/utilities.h"

#include <cmath>

#include "display/error_handling.h"
#include "display/services.h"

// The utilities are retried as a whole after an error, like the pictures.
void flushKeyboard() {
  retriedOperation([] {
    while (!readKey().empty()) {
    }
  });
}

void printCentered(int row, const std::string& text) {
  retriedOperation([&] {
    // Longer texts than 78 characters start at column 1 rather than at an illegal column.
    double column = std::nearbyint(40.0 - static_cast<double>(text.size()) / 2.0);
    locate(row, column < 1 ? 1 : static_cast<int>(column));
    printText(text, true);
  });
}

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
  float start = timerSeconds();
  for (;;) {
    float elapsed = timerSeconds() - start;
    if (elapsed < 0) elapsed += 86400.0f;
    if (!(elapsed < 0.75f)) break;
    passes += 1;
  }
  double factor = std::nearbyint(passes / 55.875);
  if (factor > maxSpeedFactor) factor = maxSpeedFactor;
  return static_cast<int16_t>(factor);
}

std::string formatClock(int16_t seconds) {
  // A negative time (a timer that passed midnight) shows as the start of the strike.
  if (seconds < 0) seconds = 0;
  if (seconds < 10) return "0:0" + std::to_string(seconds);
  if (seconds < 60) return "0:" + std::to_string(seconds);
  int minutes = seconds / 60;
  int rest = seconds - 60 * minutes;
  return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}
