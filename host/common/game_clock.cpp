#include "host/common/game_clock.h"

#include <cmath>

namespace {
// A tone that starts within this much of the previous end follows it back to back, as in
// the synthesiser.
constexpr double contiguousSlack = 1e-4;
}  // namespace

void GameClock::hurry(bool on, double real) {
  double wanted = on ? hurryRate : 1.0;
  if (wanted == speed) return;
  gameMark = gameAt(real);
  realMark = real;
  speed = wanted;
}

RealTone ToneTimeline::place(const GameClock& clock, double start, double seconds) {
  bool follows = haveLast && std::abs(start - lastGameEnd) <= contiguousSlack;
  RealTone tone{follows ? lastRealEnd : clock.realAt(start), seconds / clock.rate()};
  haveLast = true;
  lastGameEnd = start + seconds;
  lastRealEnd = tone.start + tone.seconds;
  return tone;
}
