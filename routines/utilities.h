#pragma once
// Text and keyboard utilities every room uses.
#include <string>

// Discards every key waiting in the type-ahead buffer.
void flushKeyboard();
// Prints `text` on `row`, centred on the 80 columns, and ends the line.
void printCentered(int row, const std::string& text);
