#pragma once
// The strike's speed factor, from how often the timer can be read in three quarters of a
// second.
#include <cstdint>

int16_t calibrateSpeed();
