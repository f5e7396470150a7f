#include "strike/replay.h"

#include <cmath>

#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/text.h"
#include "routines/picture.h"
#include "routines/utilities.h"

namespace {

constexpr int bombColour = 7;
constexpr float explosionX = 319, explosionY = 225;
constexpr double domeStart = 6.08623, domeEnd = 3.33761;

// The bomb whistles down from 2000 Hz to 200 Hz, one tone a plotted point.
void dropBomb() {
  float x = 100, y = 0;
  for (int frequency = 2000; frequency >= 200; --frequency) {
    pc::playTone(frequency, 0.1);
    x += 0.1225f;
    y += 0.125f;
    pc::plot(x, y, bombColour);
  }
}

// A dome of arcs over a widening ground line, with crackling tones.
void explode(int colour) {
  for (int radius = 1; radius <= 319; ++radius) {
    pc::drawCircle(explosionX, explosionY, radius, colour, domeStart, domeEnd);
    const float groundY = explosionY + static_cast<float>(radius) / 5;
    pc::drawLine(325 - radius, groundY, 313 + radius, groundY, colour);
    const float crackle = pc::randomUnit();
    pc::playTone(static_cast<int>(std::nearbyint(crackle * 750 + 50)), 0.025);
  }
}

}  // namespace

// A failure anywhere in it starts the replay again from its first line.
void runReplay() {
  pc::retriedOperation([&] {
    pc::setTextWindow();
    pc::clearScreen();
    pc::setColor(15);
    printCentered(12, "Prepare for instant replay !");
    pc::sleepSeconds(3);

    pc::clearScreen();
    showPicture("CITYPIC.SGF");
    pc::locate(21, 13);
    pc::printText("Happyville", true);
    pc::locate(23, 15);
    pc::printText("1,010,101", true);

    dropBomb();
    explode(15);
    explode(14);
    pc::sleepSeconds(0);
    blindsWipe(5);
  });
}
