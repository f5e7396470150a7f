#pragma once
// The PC's time-of-day clock and waiting.
namespace pc {

// Clock ticks per second of the PC's time-of-day clock.
constexpr double ticksPerSecond = 18.2;

// Seconds since midnight in whole clock ticks, shown to the hundredth.
float timerSeconds();
// Waits `seconds`, or until a key is pressed; 0 waits for a key only.
void sleepSeconds(int seconds);

}  // namespace pc
