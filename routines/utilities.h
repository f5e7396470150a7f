#pragma once
// Small text and timing utilities shared by many screens.
#include <cstdint>
#include <string>

void flushKeyboard();
void printCentered(int row, const std::string& text);
int16_t calibrateSpeed();
std::string formatClock(int16_t seconds);
