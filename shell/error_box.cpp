#include "shell/error_box.h"

#include <cstdint>
#include <string>

#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/keyboard.h"
#include "pc/screen.h"
#include "pc/text.h"

int16_t lastErrorCode = 0;
std::string lastErrorText;

namespace {

void noteError(int number) {
  lastErrorCode = static_cast<int16_t>(number);
  lastErrorText = pc::errorMessageText(number);
}

void printMessageAndWait() {
  pc::printText("Error:", true);
  pc::printText(lastErrorText, true);
  pc::printText("Press any key when corrected", true);
  // A key typed before the error closes the box at once: the buffer is not flushed.
  while (pc::readKey().empty()) {
  }
}

// Drawn on the visible page, which is not the active one while the countdown draws
// on its hidden page.
void showBoxAndWait(int number) {
  pc::drawOnVisiblePage([&] {
    // The block under the box, 251 x 76 pixels, is the screen save of this one error.
    pc::ScreenBlock errorBoxSave = pc::saveBlock(0, 0, 250, 75);
    noteError(number);
    pc::locate(1);
    printMessageAndWait();
    pc::putBlock(0, 0, errorBoxSave, pc::PutAction::pset);
  });
}

}  // namespace

void runtimeErrorBox(int number) {
  if (pc::currentScreenMode() == 0) {
    // Before any screen mode the PC shows its text console: printed text goes there.
    noteError(number);
    printMessageAndWait();
    return;
  }
  showBoxAndWait(number);
}

void installErrorBox() {
  pc::installErrorHandler(runtimeErrorBox);
}
