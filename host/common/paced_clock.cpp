/*
 * Moves the game time on by steps or up to the pace, and adds a base offset to it for the time of
 * day.
 */
#include "host/common/paced_clock.h"

#include <cmath>

namespace {

constexpr double day = 86400.0;

// `seconds` brought within half a day of 0.
double nearZero(double seconds) {
  seconds = std::fmod(seconds, day);
  if (seconds > day / 2) seconds -= day;
  if (seconds <= -day / 2) seconds += day;
  return seconds;
}

}  // namespace

double PacedClock::now(double real) {
  if (!begun) takeUp(real);
  begun = true;
  return game;
}

void PacedClock::takeUp(double real, double grain) {
  if (real - pace.realAt(game) <= slack) return;
  game = pace.gameAt(real);
  // With a grain of 0.5, 7.2 becomes 7.5, a little ahead of the pace.
  if (grain > 0) game = std::ceil(game / grain) * grain;
}

void PacedClock::reach(double moment) {
  if (moment > game) game = moment;
}

double DayClock::at(double game, double desktop, double real) {
  // Over midnight desktop falls from 86399 to 0 while real gains 1: origin drops by 86400, which
  // nearZero makes 0, so base stays.
  const double origin = desktop - real;
  if (!set) {
    set = true;
    base = nearZero(desktop - game);
    desktopOrigin = origin;
  } else if (std::abs(nearZero(origin - desktopOrigin)) > 1.0) {
    base = nearZero(base + origin - desktopOrigin);
    desktopOrigin = origin;
  }
  double seconds = std::fmod(base + game, day);
  // fmod keeps the sign: base -100 at game time 40 gives -60, returned as 86340.
  return seconds < 0 ? seconds + day : seconds;
}
