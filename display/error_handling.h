#pragma once
// Where the run-time errors of the device services go. Start-up installs one handler
// for the whole program (the error box). When a service fails, the handler is called
// and then the outermost operation the game started is tried again from its beginning,
// until it succeeds: one service call, or one whole operation that marks itself so (a
// picture, a text utility, the countdown, the replay). An error raised while the
// handler runs is not handled again: it leaves the operation and ends the program.
// With no handler installed the error is thrown to the caller.
#include "display/runtime_error.h"

using ErrorHandler = void (*)(int number);
void installErrorHandler(ErrorHandler handler);

// Counts the operations in progress; only the outermost one hands its errors on.
class OperationScope {
 public:
  OperationScope();
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
  bool handlesErrors() const;
};

// Calls the installed handler with the error number.
void handOnError(int number);

// Runs `operation` as one unit that is tried again after every run-time error.
template <class Operation>
decltype(auto) retriedOperation(Operation&& operation) {
  OperationScope scope;
  if (!scope.handlesErrors()) return operation();
  for (;;) {
    int number;
    try {
      return operation();
    } catch (const RuntimeError& error) {
      number = error.number;
    }
    handOnError(number);
  }
}
