#pragma once
// A room's war watched over the link, taking no seat: each strike is fought on the screen
// from the two plans the server reveals, as the players' machines fight it, until the
// war is over.
void watchNetworkWar();
