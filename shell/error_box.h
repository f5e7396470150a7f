#pragma once
// The error recovery box, the one handler of every run-time error of the program.
// The services hand it their errors and then try the failed operation again
// (pc/errors.h), so game code holds no recovery of its own.
#include <cstdint>
#include <string>

// The error being handled, or last handled; kept after the box closes.
extern int16_t lastErrorCode;
extern std::string lastErrorText;

// Shows the box for the error number where the player sees it, waits for a key and
// restores the screen. Before any screen mode it writes on the text console instead. An
// error raised while it is open leaves it and ends the program.
void runtimeErrorBox(int number);

// Makes the box the handler of every run-time error; start-up does this first.
void installErrorBox();
