#include "strike/strike.h"

#include "display/picture.h"
#include "display/services.h"
#include "shell/utilities.h"
#include "strike/casualties.h"
#include "strike/countdown.h"
#include "strike/flight.h"
#include "strike/replay.h"

void runStrike() {
  runCountdown();
  showPicture("WORLD.SGF");
  plotCities();
  setTextWindow(1, 10);

  // The start second is read after the 0.75 s calibration, so contact times count from
  // the moment the missiles start.
  const int16_t speedFactor = calibrateSpeed();
  const float startReading = timerSeconds();
  FlightState flight = startingFlight(speedFactor, startReading);
  markEarlierHits();
  runFlight(flight);

  plotCities();
  printText("", true);
  printCasualtyTotals();
  sleepSeconds(0);
  runReplay();
  clearScreen();
}
