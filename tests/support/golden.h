#pragma once
// Golden files: the screen and other output of a test compared with the expected
// files under tests/golden. Set SKARNFELD_UPDATE_GOLDEN=1 to (re)write them instead.
#include <string>

// Compares the visible page with tests/golden/<name>.png and its text with
// tests/golden/<name>.txt. On a mismatch or a missing file it writes <name>.actual.png
// and <name>.actual.txt beside them and fails the test.
void expectGoldenScreen(const std::string& name);

// Compares text (printer output and the like) with tests/golden/<name>.txt, writing
// <name>.actual.txt on a mismatch.
void expectGoldenText(const std::string& name, const std::string& text);
