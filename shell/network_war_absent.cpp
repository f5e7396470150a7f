#include "shell/network_war.h"

// The shell of an edition that never sets up a link (the page without a server): the PC's
// seat stays 0, so the war sequence never comes here, and the network war's code and the
// codec of its messages stay out of that edition.
void runNetworkWar() {}
void resetNetworkWars() {}
