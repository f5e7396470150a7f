#pragma once
// The second-strike question after a war's first strike, and its "Are you sure".
#include <string>

// Clears the screen to mode 8, empties the plan tables, flushes the keyboard and asks.
void showSecondStrikeQuestion();
// The reply typed after the question.
std::string readSecondStrikeReply();
// Asked after N: the reply to "Are you sure ?".
std::string askSure();
