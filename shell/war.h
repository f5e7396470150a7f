#pragma once
// One whole war for menu choice "1", "2" or "3".
#include <string>
void runWar(const std::string& menuChoice);
// The end of every war: each city untouched again and the plan tables empty.
void resetWorld();
