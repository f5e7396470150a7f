#include "strike/strike_clock.h"

#include <string>

#include "pc/clock.h"

double secondsSince(double start) {
  constexpr double day = 86400.0;
  double elapsed = static_cast<double>(pc::timerSeconds()) - start;
  if (elapsed < -day / 2) elapsed += day;
  return elapsed;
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
