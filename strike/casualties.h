#pragma once
// The closing totals of the dead of each side (sideDeaths, from the strike's outcome).
#include "strike/strike_outcome.h"

// The three total lines of NATO, WTO and the neutral cities, each in its side's colour.
void printCasualtyTotals();
