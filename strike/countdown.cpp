#include "strike/countdown.h"

#include <cmath>
#include <utility>

#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/text.h"
#include "strike/seven_segment.h"
#include "strike/strike_clock.h"

namespace {

constexpr int countdownMode = 7;

// Switches the pages so the stars and "IGNITION !" flicker, a dot a pass, for about
// four seconds from the rounded start time.
void runIgnition(int& drawingPage, int& shownPage) {
  const float reading = pc::timerSeconds();
  const double start = std::nearbyint(reading);
  do {
    pc::setScreenMode(countdownMode, drawingPage, shownPage);
    const float x = pc::randomUnit() * 319;
    const float y = pc::randomUnit() * 199;
    pc::plot(x, y);
    std::swap(drawingPage, shownPage);
  } while (secondsSince(start) < 4);
}

}  // namespace

// A failure anywhere in it starts the countdown again from 10.
void runCountdown() {
  pc::retriedOperation([&] {
    pc::clearScreen();
    int drawingPage = 0, shownPage = 1;
    // Each number is drawn on the hidden page and shown whole by the next page switch.
    for (int n = 10; n >= -1; --n) {
      pc::setScreenMode(countdownMode, drawingPage, shownPage);
      pc::setColor(digitColour);
      pc::clearGraphicsArea();
      drawCountdownNumber(n);
      std::swap(drawingPage, shownPage);
      if (n != 10) {
        pc::beep();
        pc::sleepSeconds(1);
      }
    }
    pc::clearGraphicsArea();
    pc::beep();
    pc::locate(10, 15);
    pc::setColor(15);
    pc::printText("IGNITION !", true);
    runIgnition(drawingPage, shownPage);
  });
}
