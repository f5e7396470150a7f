#pragma once
// The launch countdown from 10 to 00 and the ignition's star field, in mode 7.
void runCountdown();
