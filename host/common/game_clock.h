#pragma once
// The game's clock of a host: real seconds run `hurryRate` times faster while the
// player hurries the game (Tab held), and at their own pace otherwise. The game time goes
// on from where it stands at every change, so it never jumps. Pure, with no SDL.
class GameClock {
 public:
  explicit GameClock(double hurryRate) : hurryRate(hurryRate) {}

  // The game time at real time `real`.
  double gameAt(double real) const { return gameMark + (real - realMark) * speed; }
  // The real time at which the game time reaches `game`, if the rate stays as it is.
  double realAt(double game) const { return realMark + (game - gameMark) / speed; }
  // Game seconds a real second, now.
  double rate() const { return speed; }
  bool hurried() const { return speed != 1; }
  // Starts or ends a hurry at real time `real`; a second press or release changes nothing.
  void hurry(bool on, double real);

 private:
  double hurryRate;
  double speed = 1;
  double realMark = 0, gameMark = 0;  // the game time `gameMark` at real time `realMark`
};

// A tone of the speaker on the audio device's real timeline.
struct RealTone {
  double start, seconds;
};

// Moves the speaker's tones from game time to real time. A tone lasts its game seconds
// over the rate at which it is queued; one that follows the tone before it back to back
// starts where that one ends in real time, so a change of rate opens no gap between them.
class ToneTimeline {
 public:
  RealTone place(const GameClock& clock, double start, double seconds);

 private:
  bool haveLast = false;
  double lastGameEnd = 0, lastRealEnd = 0;
};
