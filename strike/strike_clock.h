#pragma once
// Elapsed time on the PC's time-of-day clock, which goes back to 0 at midnight, and the
// strike's clock text.
#include <cstdint>
#include <string>

// Seconds since the timer reading `start`; a timer that passed midnight since then is
// counted on from 86400. Slightly negative when `start` was rounded up.
double secondsSince(double start);

// "M:SS" of a whole number of seconds since the start of the strike.
std::string formatClock(int16_t seconds);
