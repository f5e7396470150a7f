#pragma once
// The PC speaker.
namespace pc {

void beep();
void playTone(int frequency, double durationTicks);

}  // namespace pc
