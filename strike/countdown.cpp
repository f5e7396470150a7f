#include "strike/countdown.h"

#include <cmath>
#include <utility>

#include "display/error_handling.h"
#include "display/services.h"
#include "strike/seven_segment.h"
#include "strike/strike_clock.h"

namespace {

constexpr int countdownMode = 7;

// Switches the pages so the stars and "IGNITION !" flicker, a dot a pass, for about
// four seconds from the rounded start time.
void runIgnition(int& drawingPage, int& shownPage) {
  const float reading = timerSeconds();
  const double start = std::nearbyint(reading);
  do {
    setScreenMode(countdownMode, drawingPage, shownPage);
    const float x = randomUnit() * 319;
    const float y = randomUnit() * 199;
    plot(x, y);
    std::swap(drawingPage, shownPage);
  } while (secondsSince(start) < 4);
}

}  // namespace

// A failure anywhere in it starts the countdown again from 10.
void runCountdown() {
  retriedOperation([&] {
    clearScreen();
    int drawingPage = 0, shownPage = 1;
    // Each number is drawn on the hidden page and shown whole by the next page switch.
    for (int n = 10; n >= -1; --n) {
      setScreenMode(countdownMode, drawingPage, shownPage);
      setColor(digitColour);
      clearGraphicsArea();
      drawCountdownNumber(n);
      std::swap(drawingPage, shownPage);
      if (n != 10) {
        beep();
        sleepSeconds(1);
      }
    }
    clearGraphicsArea();
    beep();
    locate(10, 15);
    setColor(15);
    printText("IGNITION !", true);
    runIgnition(drawingPage, shownPage);
  });
}
