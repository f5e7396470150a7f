#pragma once
// The one recovery mechanism: an operation of the main code that fails with a
// run-time error shows the error recovery box and is then started again.
#include <cstdint>
#include <string>

#include "display/runtime_error.h"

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

// Runs the operation until it succeeds, showing the box after every failure. Files an
// operation keeps open across its own steps (the city files) stay open for the retry;
// an operation retried as a whole (a picture) releases its file before the error
// reaches here.
template <class Operation>
decltype(auto) recovering(Operation&& operation) {
  for (;;) {
    try {
      return operation();
    } catch (const FatalRuntimeError&) {
      throw;
    } catch (const RuntimeError& error) {
      runtimeErrorBox(error.number);
    }
  }
}
