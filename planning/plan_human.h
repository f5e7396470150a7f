#pragma once
// Planning of one player's fifteen missiles by a human, on the planning screens.
void planHuman(int player);
