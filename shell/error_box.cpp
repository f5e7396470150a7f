#include <cstdint>
#include <string>

#include "display/error_handling.h"
#include "display/services.h"
#include "shell/recovery.h"

int16_t lastErrorCode = 0;
std::string lastErrorText;

namespace {

void noteError(int number) {
  lastErrorCode = static_cast<int16_t>(number);
  lastErrorText = errorMessageText(number);
}

void printMessageAndWait() {
  printText("Error:", true);
  printText(lastErrorText, true);
  printText("Press any key when corrected", true);
  // A key typed before the error closes the box at once: the buffer is not flushed.
  while (readKey().empty()) {
  }
}

// Drawn on the visible page, which is not the active one while the countdown draws
// on its hidden page.
void showBoxAndWait(int number) {
  drawOnVisiblePage([&] {
    // The block under the box, 251 x 76 pixels, is the screen save of this one error.
    ScreenBlock errorBoxSave = saveBlock(0, 0, 250, 75);
    noteError(number);
    locate(1);
    printMessageAndWait();
    putBlock(0, 0, errorBoxSave, PutAction::pset);
  });
}

}  // namespace

void runtimeErrorBox(int number) {
  if (currentScreenMode() == 0) {
    // Before any screen mode the PC shows its text console: printed text goes there.
    noteError(number);
    printMessageAndWait();
    return;
  }
  showBoxAndWait(number);
}

void installErrorBox() {
  installErrorHandler(runtimeErrorBox);
}
