#pragma once
// The PC speaker as a square-wave synthesiser: a queue of tones on a sample clock,
// rendered into 16-bit mono samples. Not thread-safe; the audio output locks it.
#include <cstdint>
#include <deque>

class SquareSynth {
 public:
  SquareSynth(int sampleRate, int16_t amplitude);

  // Queues a tone that starts at `start` seconds of the host clock and lasts `seconds`,
  // rounded to whole samples. A tone that starts where the one before it ended follows
  // it sample for sample; one after a pause keeps the pause. Nothing is placed before
  // the next sample to render: a tone queued late starts at once.
  void queueTone(double start, int frequency, double seconds);

  // Renders the next `count` samples and advances the sample clock.
  void render(int16_t* out, int count);

  int64_t position() const { return position_; }  // the next sample to render
  bool idle() const { return tones.empty(); }
  int sampleRate() const { return rate; }

 private:
  struct Tone {
    int64_t begin, end;  // samples [begin, end)
    int frequency;
  };
  int rate;
  int16_t amplitude;
  std::deque<Tone> tones;
  int64_t position_ = 0;
  double phase = 0;  // 0 <= phase < 1 through one cycle, carried from tone to tone
  bool haveLast = false;
  double lastEndTime = 0;  // host clock and sample at the end of the last queued tone
  int64_t lastEndSample = 0;
};
