#pragma once
// The instant replay after every strike: one bomb falling on a small town.
void runReplay();
