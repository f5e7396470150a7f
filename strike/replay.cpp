#include "strike/replay.h"

#include <cmath>

#include "display/error_handling.h"
#include "display/picture.h"
#include "display/services.h"
#include "shell/utilities.h"

namespace {

constexpr int bombColour = 7;
constexpr float explosionX = 319, explosionY = 225;
constexpr double domeStart = 6.08623, domeEnd = 3.33761;

// The bomb whistles down from 2000 Hz to 200 Hz, one tone a plotted point.
void dropBomb() {
  float x = 100, y = 0;
  for (int frequency = 2000; frequency >= 200; --frequency) {
    playTone(frequency, 0.1);
    x += 0.1225f;
    y += 0.125f;
    plot(x, y, bombColour);
  }
}

// A dome of arcs over a widening ground line, with crackling tones.
void explode(int colour) {
  for (int radius = 1; radius <= 319; ++radius) {
    drawCircle(explosionX, explosionY, radius, colour, domeStart, domeEnd);
    const float groundY = explosionY + static_cast<float>(radius) / 5;
    drawLine(325 - radius, groundY, 313 + radius, groundY, colour);
    const float crackle = randomUnit();
    playTone(static_cast<int>(std::nearbyint(crackle * 750 + 50)), 0.025);
  }
}

}  // namespace

// A failure anywhere in it starts the replay again from its first line.
void runReplay() {
  retriedOperation([&] {
    setTextWindow();
    clearScreen();
    setColor(15);
    printCentered(12, "Prepare for instant replay !");
    sleepSeconds(3);

    clearScreen();
    showPicture("CITYPIC.SGF");
    locate(21, 13);
    printText("Happyville", true);
    locate(23, 15);
    printText("1,010,101", true);

    dropBomb();
    explode(15);
    explode(14);
    sleepSeconds(0);
    blindsWipe(5);
  });
}
