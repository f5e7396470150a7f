#pragma once
// Planning of one player's fifteen missiles, by a human or by the computer.
void planHuman(int player);
void planComputer(int player);
