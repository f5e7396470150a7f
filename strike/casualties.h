#pragma once
// The dead of each side, counted from the city table, and the closing totals.
#include <cstdint>

// population - survivors summed over the side's cities hit in this war.
int32_t sideDeaths(int side);

// The three total lines of NATO, WTO and the neutral cities, each in its side's colour.
void printCasualtyTotals();
