#include <unistd.h>

#include "host/sdl/process_start.h"

std::vector<std::string> launchArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

// A POSIX program keeps the terminal it was started from.
void useStartingConsole() {}

bool standardErrorUnseen() {
  return !isatty(STDERR_FILENO);
}
