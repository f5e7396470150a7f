#pragma once
// One exchange of missiles on the world map, with countdown and instant replay.
void runStrike();
