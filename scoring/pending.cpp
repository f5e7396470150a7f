#include "scoring/scoring.h"

// The Top 10 is not built yet: the menu is shown again.
void runScoring(int) {}
