#pragma once
// One whole war for menu choice "1", "2" or "3".
#include <string>
void runWar(const std::string& menuChoice);
