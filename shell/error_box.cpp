#include <cstdint>
#include <string>

#include "display/services.h"
#include "shell/recovery.h"

int16_t lastErrorCode = 0;
std::string lastErrorText;

namespace {

void showBoxAndWait(int number) {
  // The block under the box, 251 x 76 pixels, is the screen save of this one error.
  ScreenBlock errorBoxSave = saveBlock(0, 0, 250, 75);
  lastErrorCode = static_cast<int16_t>(number);
  lastErrorText = errorMessageText(number);
  locate(1);
  printText("Error:", true);
  printText(lastErrorText, true);
  printText("Press any key when corrected", true);
  // A key typed before the error closes the box at once: the buffer is not flushed.
  while (readKey().empty()) {
  }
  putBlock(0, 0, errorBoxSave, PutAction::pset);
}

}  // namespace

void runtimeErrorBox(int number) {
  try {
    showBoxAndWait(number);
  } catch (const RuntimeError& error) {
    throw FatalRuntimeError(error.number);
  }
}
