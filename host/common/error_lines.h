#pragma once
// The lines a host writes for the player on standard error: each written whole and
// flushed at once, and never while standard error is silenced for a library's own noise
// (host/sdl/quiet_standard_error.h holds the same lock meanwhile), so that the last line
// before the program ends reaches the terminal, whatever thread silenced it.
#include <mutex>
#include <string>

// Writes `line` and a newline to standard error.
void writeErrorLine(const std::string& line);

// Held while standard error is silenced.
std::mutex& errorLinesLock();
