#pragma once
// Score of a one-player war and the Top 10 table; side 0 shows the table only.
void runScoring(int side);
