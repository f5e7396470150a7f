#include "strike/strike.h"

// The strike is not built yet.
void runStrike() {}
