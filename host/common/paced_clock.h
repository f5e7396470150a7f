#pragma once
// The game's time on a host that runs in real time, kept as an emulator keeps it: the
// program's own steps (a clock read's cost, a wait to its end, a retrace) move it on by
// their lengths, and the host waits until its pace (a GameClock, hurried while the player
// holds Tab) comes to that moment. A hurry so changes when each moment comes in real time,
// never which moments the program sees. A host behind its pace catches up by not sleeping;
// only a wait for the player's input, which lasts as long as the player takes, takes up
// the pace's time when it is more than `slack` real seconds behind.
#include "host/common/game_clock.h"

class PacedClock {
 public:
  PacedClock(double hurryRate, double slack) : pace(hurryRate), slack(slack) {}

  // The game time read at real time `real`: the first reading starts it at the pace's
  // time, and after that only the program's steps move it.
  double now(double real);
  // A wait for input at real time `real` takes up the pace's time if it is behind, to the
  // next whole multiple of `grain` seconds when that is not 0.
  void takeUp(double real, double grain = 0);
  // The program's step has brought the game time to `game` (it never goes back).
  void reach(double game);
  // The real time at which the game time `game` falls due.
  double realAt(double game) const { return pace.realAt(game); }
  // Starts or ends a hurry at real time `real`.
  void hurry(bool on, double real) { pace.hurry(on, real); }
  double rate() const { return pace.rate(); }
  bool hurried() const { return pace.hurried(); }
  // The pace, which puts the game's tones on the real timeline.
  const GameClock& realTime() const { return pace; }

 private:
  GameClock pace;
  double slack;
  double game = 0;
  bool begun = false;
};

// The PC's time of day: the desktop's when the host first reads it, then running with the
// game's time, so that it moves exactly as the game time does (ahead of the desktop's by
// what hurries gained). A step of the desktop's own clock of more than a second (summer
// time, a clock set by hand) is taken over.
class DayClock {
 public:
  // The time of day at game time `game`, 0 <= value < 86400, the desktop's time of day
  // being `desktop` at real time `real`.
  double at(double game, double desktop, double real);

 private:
  bool set = false;
  double base = 0;           // the time of day less the game time
  double desktopOrigin = 0;  // the desktop's time of day less the real time, as last taken
};
