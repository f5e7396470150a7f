#include "strike/strike_clock.h"

#include "display/services.h"

double secondsSince(double start) {
  constexpr double day = 86400.0;
  double elapsed = static_cast<double>(timerSeconds()) - start;
  if (elapsed < -day / 2) elapsed += day;
  return elapsed;
}
