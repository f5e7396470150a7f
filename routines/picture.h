#pragma once
// SGF run-length pictures: showing them, with their closing effects.
#include <string>

void showPicture(const std::string& fileName);
void blindsWipe(int passes);
