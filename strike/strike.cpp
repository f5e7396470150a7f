#include "strike/strike.h"

#include "display/picture.h"
#include "display/services.h"
#include "shell/recovery.h"
#include "shell/utilities.h"
#include "strike/casualties.h"
#include "strike/countdown.h"
#include "strike/flight.h"
#include "strike/replay.h"

void runStrike() {
  recovering([] { runCountdown(); });
  recovering([] { showPicture("WORLD.SGF"); });
  plotCities();
  setTextWindow(1, 10);

  FlightState flight = startingFlight(calibrateSpeed(), timerSeconds());
  markEarlierHits();
  runFlight(flight);

  plotCities();
  printText("", true);
  printCasualtyTotals();
  sleepSeconds(0);
  recovering([] { runReplay(); });
  clearScreen();
}
