/*
 * Turns error numbers into thrown RuntimeErrors with a message, and sets the handler that
 * retriedOperation calls after catching one. The handler gets only the number and can look the
 * text up again here. Handler and nesting count are shared inline variables, so installing and
 * resetting act on the whole program.
 */
#include "pc/errors.h"

#include "pc/internal/service_reset.h"

namespace pc {

RuntimeError::RuntimeError(int n) : std::runtime_error(errorMessageText(n)), number(n) {}

void raiseError(int number) {
  throw RuntimeError(number);
}

// The table covers numbers that ErrorNumber does not name, such as 13; gaps like 12 reach the
// default, so a RuntimeError can be built from any int.
std::string errorMessageText(int number) {
  // "Our of DATA" and "String formula to complex" are kept as the game has always shown them.
  switch (number) {
    case 2:
      return "Syntax error";
    case 3:
      return "RETURN without GOSUB";
    case 4:
      return "Our of DATA";
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 7:
      return "Out of memory";
    case 9:
      return "Subscript out of range";
    case 10:
      return "Duplicate definition";
    case 11:
      return "Division by zero";
    case 13:
      return "Type mismatch";
    case 14:
      return "Out of string space";
    case 16:
      return "String formula to complex";
    case 19:
      return "No RESUME";
    case 20:
      return "RESUME without error";
    case 24:
      return "Device timeout";
    case 25:
      return "Device fault";
    case 27:
      return "Out of paper";
    case 39:
      return "CASE ELSE expected";
    case 40:
      return "Variable required";
    case 50:
      return "Field overflow";
    case 53:
      return "File not found";
    case 54:
      return "Bad file mode";
    case 55:
      return "File already open";
    case 56:
      return "Field statement active";
    case 57:
      return "Device I/O error";
    case 58:
      return "File already exists";
    case 59:
      return "Bad record length";
    case 61:
      return "Disk full";
    case 63:
      return "Input past end of file";
    case 64:
      return "Bad file name";
    case 67:
      return "Too many files";
    case 68:
      return "Device unavailable";
    case 69:
      return "Communication-buffer overflow";
    case 70:
      return "Permission denied";
    case 71:
      return "Disk not ready";
    case 72:
      return "Disk media error";
    case 73:
      return "Advanced feature unavailable";
    case 74:
      return "Rename across disks";
    case 75:
      return "Path/File access error";
    case 76:
      return "Path not found";
    default:
      return "Error unknown";
  }
}

// Replaces the handler before it; a null one makes handlesErrors false, so errors reach the
// caller.
void installErrorHandler(ErrorHandler handler) {
  error_handling::installedHandler = handler;
}

// Call this with no operation running: a scope still alive would later lower the count from 0 to
// -1, and the next outermost operation would count 0, not the 1 that handlesErrors needs.
void resetErrorHandling() {
  error_handling::installedHandler = nullptr;
  error_handling::operationsInProgress = 0;
}

}  // namespace pc
