#pragma once
// Random numbers.
namespace pc {

// The next number of the sequence, 0 <= value < 1.
float randomUnit();
// Starts the sequence from `x` (a host's fixed seed replaces it, for repeatable runs).
void seedRandom(double x);

}  // namespace pc
