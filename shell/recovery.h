#pragma once
// The one recovery mechanism: an operation of the main code that fails with a
// run-time error shows the error recovery box and is then started again.
#include <cstdint>
#include <string>

#include "display/runtime_error.h"
#include "display/services.h"

// The error being handled, or last handled; kept after the box closes.
extern int16_t lastErrorCode;
extern std::string lastErrorText;

// An error raised while the box itself was open. It is not recovered: it ends the
// program, reported like any other unhandled run-time error.
struct FatalRuntimeError : RuntimeError {
  using RuntimeError::RuntimeError;
};

// Shows the box for the error number, waits for a key and restores the screen.
// Throws FatalRuntimeError when the box itself fails.
void runtimeErrorBox(int number);

// Runs the operation until it succeeds, showing the box after every failure. Files
// stay open only within one operation, so whatever a failed attempt left open is
// closed before the retry: an operation that opens a file is retried from its opening.
template <class Operation>
decltype(auto) recovering(Operation&& operation) {
  for (;;) {
    try {
      return operation();
    } catch (const FatalRuntimeError&) {
      throw;
    } catch (const RuntimeError& error) {
      runtimeErrorBox(error.number);
      closeFiles();
    }
  }
}
