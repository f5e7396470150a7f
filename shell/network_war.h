#pragma once
// A war against the other player's machine, for menu choice "3" once the host has set
// up a link: each machine plans its own side at the same time, and once both plans are
// in, the server reveals them to both, which then fight the same strike.
void runNetworkWar();
// At start-up: the room's wars are counted from the first.
void resetNetworkWars();
