#pragma once
// The PC speaker as a square-wave synthesiser: a queue of tones on a sample clock,
// rendered into 16-bit mono samples. Every step of the wave is band-limited (a step
// of a windowed sinc placed at its exact time), so that high tones do not fold back as
// aliases. The output lags the sample clock by `delay` samples. Not thread-safe; the
// audio output locks it.
#include <array>
#include <cstdint>
#include <deque>

class SquareSynth {
 public:
  // Half the length of a band-limited step, in samples: the output's lag.
  static constexpr int delay = 8;

  SquareSynth(int sampleRate, int16_t amplitude);

  // Queues a tone that starts at `start` seconds of the host clock and lasts `seconds`,
  // rounded to whole samples. A tone that starts where the one before it ended follows
  // it sample for sample; one after a pause keeps the pause. Nothing is placed before
  // the next sample to render: a tone queued late starts at once.
  void queueTone(double start, int frequency, double seconds);

  // Scales every sample from now on: 1 as loud as made, 0 silent. The wave and its
  // clock go on alike, so a tone sounds again at once at its own place.
  void setGain(double gain) { this->gain = gain; }

  // Renders the next `count` samples and advances the sample clock.
  void render(int16_t* out, int count);

  int64_t position() const { return position_; }  // the next sample to render
  // Whether every queued tone has been rendered, to the end of its last step.
  bool idle() const { return tones.empty() && levels.empty() && position_ >= settledAt; }
  int sampleRate() const { return rate; }

 private:
  struct Tone {
    int64_t begin, end;  // samples [begin, end)
    int frequency;
  };
  struct LevelChange {
    int64_t settledFrom;  // the first sample after the step's rise
    double level;
  };
  // Finds the wave's steps up to the sample time `limit`.
  void generateUntil(double limit);
  void stepTo(double time, double level);

  int rate;
  int16_t amplitude;
  double gain = 1.0;
  std::deque<Tone> tones;
  int64_t position_ = 0;
  double phase = 0;  // 0 <= phase < 1 through one cycle, carried from tone to tone
  bool haveLast = false;
  double lastEndTime = 0;  // host clock and sample at the end of the last queued tone
  int64_t lastEndSample = 0;

  double generated = 0;            // steps before this sample time are known
  double level = 0;                // the wave's level after the last known step
  std::deque<LevelChange> levels;  // steps still rising at the output's sample
  double settledLevel = 0;         // the level the steps before them have settled at
  // The rising parts of the steps over the next 2 * delay samples, by sample number.
  std::array<double, 2 * delay> corrections{};
  int64_t settledAt = 0;  // from this output sample on, no step still rings
};
