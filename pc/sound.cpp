#include "pc/sound.h"

#include <algorithm>
#include <cmath>

#include "pc/clock.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/service_reset.h"

namespace pc {

namespace {
double toneEnd = 0;  // monotonic time at which the last tone stops sounding
constexpr int beepFrequency = 800;
constexpr double beepSeconds = 0.25;
}  // namespace

void resetSound() {
  toneEnd = 0;
}

void beep() {
  const double now = host().monotonicSeconds();
  double start = std::max(now, toneEnd);
  host().soundTone(start, beepFrequency, beepSeconds, true);
  toneEnd = start + beepSeconds;
}

void playTone(int frequency, double durationTicks) {
  retriedOperation([&] {
    if (frequency < 0 || frequency > 32767 || !(durationTicks >= 0) || durationTicks > 65535)
      raiseError(errIllegalFunctionCall);
    // Lengths are kept to 1/22 of a tick; any tone at all lasts at least that.
    double units = std::nearbyint(durationTicks * 22.0);
    if (durationTicks > 0 && units < 1) units = 1;
    double seconds = units / 22.0 / ticksPerSecond;
    waitUntil(toneEnd - host().toneLead(), false, 0);
    const double now = host().monotonicSeconds();
    double start = std::max(now, toneEnd);
    host().soundTone(start, frequency, seconds, false);
    toneEnd = start + seconds;
  });
}

}  // namespace pc
