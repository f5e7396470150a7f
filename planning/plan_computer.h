#pragma once
// Planning of one player's fifteen missiles by the computer.
void planComputer(int player);
