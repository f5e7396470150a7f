#pragma once
// Run-time errors of the device services and where they go. A failing service throws
// RuntimeError with its error number. Start-up installs one handler for the whole
// program (the error box). When a service fails, the handler is called and then the
// outermost operation the game started is tried again from its beginning, until it
// succeeds: one service call, or one whole operation that marks itself so (a picture, a
// text utility, the countdown, the replay). An error raised while the handler runs is
// not handled again: it leaves the operation and ends the program. With no handler
// installed the error is thrown to the caller.
#include <stdexcept>
#include <string>

namespace pc {

enum ErrorNumber : int {
  errIllegalFunctionCall = 5,
  errOutOfMemory = 7,
  errDeviceTimeout = 24,
  errDeviceFault = 25,
  errOutOfPaper = 27,
  errFileNotFound = 53,
  errBadFileMode = 54,
  errFileAlreadyOpen = 55,
  errDeviceIoError = 57,
  errBadRecordLength = 59,
  errDiskFull = 61,
  errBadFileName = 64,
  errTooManyFiles = 67,
  errPermissionDenied = 70,
  errDiskNotReady = 71,
  errPathFileAccessError = 75,
  errPathNotFound = 76,
};

struct RuntimeError : std::runtime_error {
  explicit RuntimeError(int number);
  int number;
};

[[noreturn]] void raiseError(int number);

// The message of an error number, "Error unknown" for numbers not in the table.
std::string errorMessageText(int number);

// Thrown to end the program on purpose (the quit option, an unusable picture mode).
struct ProgramEnd {
  int exitCode = 0;
};

using ErrorHandler = void (*)(int number);
void installErrorHandler(ErrorHandler handler);

namespace error_handling {
inline ErrorHandler installedHandler = nullptr;
inline int operationsInProgress = 0;  // nested operations; only the outermost hands errors on

struct OperationScope {
  OperationScope() { ++operationsInProgress; }
  ~OperationScope() { --operationsInProgress; }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;
  // The handler runs inside the failed operation's scope, so the services it uses
  // throw their errors instead of handing them on.
  bool handlesErrors() const { return installedHandler && operationsInProgress == 1; }
};
}  // namespace error_handling

// Runs `operation` as one unit that is tried again after every run-time error.
template <class Operation>
decltype(auto) retriedOperation(Operation&& operation) {
  error_handling::OperationScope scope;
  for (;;) {
    int number;
    try {
      return operation();
    } catch (const RuntimeError& error) {
      if (!scope.handlesErrors()) throw;
      number = error.number;
    }
    error_handling::installedHandler(number);
  }
}

}  // namespace pc
