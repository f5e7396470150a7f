#include "shell/welcome.h"

#include "pc/screen.h"
#include "routines/picture.h"
#include "routines/utilities.h"

namespace {

const char* const versionText = "Version 1.00D";
const char* const creditText = "Vorhaxa: Skarnfeld by the Skarnfeld team";

// Printed before the picture's closing effects, so that its wait for a key shows them.
void printWelcomeLines() {
  pc::setColor(4);
  printCentered(24, versionText);
  printCentered(25, creditText);
  pc::setColor(15);
}

}  // namespace

void showWelcomePicture() {
  showPicture("WELCOME.SGF", printWelcomeLines);
}
