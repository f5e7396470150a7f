#include "routines/utilities.h"

#include <cmath>

#include "pc/errors.h"
#include "pc/keyboard.h"
#include "pc/text.h"

// The utilities are retried as a whole after an error, like the pictures.
void flushKeyboard() {
  pc::retriedOperation([] {
    while (!pc::readKey().empty()) {
    }
  });
}

void printCentered(int row, const std::string& text) {
  pc::retriedOperation([&] {
    // Longer texts than 78 characters start at column 1 rather than at an illegal column.
    double column = std::nearbyint(40.0 - static_cast<double>(text.size()) / 2.0);
    pc::locate(row, column < 1 ? 1 : static_cast<int>(column));
    pc::printText(text, true);
  });
}
