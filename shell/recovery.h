#pragma once
// The one recovery mechanism: an operation of the main code that fails with a
// run-time error shows the error recovery box and is then started again.
#include <utility>

#include "display/runtime_error.h"

// Shows the box for the error number, waits for a key and restores the screen.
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
