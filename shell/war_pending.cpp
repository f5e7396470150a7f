#include "shell/war.h"

// Wars are not built yet: the menu is shown again.
void runWar(const std::string&) {}
