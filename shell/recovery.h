#pragma once
// The one recovery mechanism: an operation of the main code that fails with a
// run-time error shows the error recovery box and is then started again.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "display/runtime_error.h"

// The error being handled, or last handled; kept after the box closes.
extern int16_t lastErrorCode;
extern std::string lastErrorText;

// An error raised while the box itself was open. It ends the program; what() is the
// error's message.
struct FatalRuntimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Shows the box for the error number, waits for a key and restores the screen.
// Throws FatalRuntimeError when the box itself fails.
void runtimeErrorBox(int number);

template <class Operation>
decltype(auto) recovering(Operation&& operation) {
  for (;;) {
    try {
      return operation();
    } catch (const RuntimeError& error) {
      runtimeErrorBox(error.number);
    }
  }
}
