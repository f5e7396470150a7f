#pragma once
// Run-time errors of the device services. A failing service throws RuntimeError
// with its error number; the error recovery box catches it and retries.
#include <stdexcept>
#include <string>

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
