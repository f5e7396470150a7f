#pragma once
// Elapsed time on the PC's time-of-day clock, which goes back to 0 at midnight.

// Seconds since the timer reading `start`; a timer that passed midnight since then is
// counted on from 86400. Slightly negative when `start` was rounded up.
double secondsSince(double start);
