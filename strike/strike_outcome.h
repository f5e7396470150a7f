#pragma once
// What a strike does to the world, without a screen: the same hits as the flight on the
// world map, so that a server counts the same dead as the players' machines.
#include <cstdint>

#include "cities/city_table.h"

// A missile strikes the city: its survivors are halved (the floor) and it counts as hit.
void strikeCity(City& city);

// Every missile in both players' plan tables strikes its target and its site is spent,
// as runStrike leaves them; sideDeaths then gives the totals of the strike.
void resolveStrike();

// population - survivors summed over the side's cities hit in this war.
int32_t sideDeaths(int side);
