#pragma once
// One run of a program on the headless host.
#include <functional>

#include "host/headless/headless_host.h"

// Resets the PC state, installs the host and runs `program` (the whole game by
// default) until it ends. Returns the runner's exit code: 0 when the program ended
// (or the code its ProgramEnd carries), 3 or 4 when the host stopped it, 1 after an unhandled
// run-time error (its message is written to standard error).
int runHeadless(HeadlessHost& host, const std::function<void()>& program = {});
