#pragma once
// The skarnfeld-headless command: its arguments, the run and the exit code.
#include <string>
#include <vector>

// Runs the game as `skarnfeld-headless` with these arguments (the program name left
// out). Returns 0 when the program ended, 1 after an unhandled run-time error, 2 for
// bad arguments, an unreadable script or a refused war record, 3 at the time limit, 4 for
// an unmet expect, 5 when the server refused the seat of --host or --join, 6 when a
// replay's totals are not its record's. The current directory is restored afterwards.
int runHeadlessCommand(const std::vector<std::string>& arguments);
