#include "strike/strike.h"

#include "pc/clock.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "routines/picture.h"
#include "strike/casualties.h"
#include "strike/countdown.h"
#include "strike/flight.h"
#include "strike/replay.h"
#include "strike/speed_calibration.h"

void runStrike() {
  runCountdown();
  showPicture("WORLD.SGF");
  plotCities();
  pc::setTextWindow(1, 10);

  // The start second is read after the 0.75 s calibration, so contact times count from
  // the moment the missiles start.
  const int16_t speedFactor = calibrateSpeed();
  const float startReading = pc::timerSeconds();
  FlightState flight = startingFlight(speedFactor, startReading);
  markEarlierHits();
  runFlight(flight);

  plotCities();
  pc::printText("", true);
  printCasualtyTotals();
  pc::sleepSeconds(0);
  runReplay();
  pc::clearScreen();
}
