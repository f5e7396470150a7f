#include "host/sdl/square_synth.h"

#include <algorithm>
#include <cmath>

namespace {
// A tone that starts within this much of the previous end is taken as back-to-back.
constexpr double contiguousSlack = 1e-4;
// A pause never pushes a tone further ahead of the device than this.
constexpr double maxAhead = 0.25;
}  // namespace

SquareSynth::SquareSynth(int sampleRate, int16_t amplitude)
    : rate(sampleRate), amplitude(amplitude) {}

void SquareSynth::queueTone(double start, int frequency, double seconds) {
  int64_t length = std::llround(std::max(0.0, seconds) * rate);
  int64_t begin = position_;
  if (haveLast) {
    double gap = start - lastEndTime;
    begin = gap <= contiguousSlack ? lastEndSample : lastEndSample + std::llround(gap * rate);
    begin = std::clamp(begin, position_, position_ + static_cast<int64_t>(maxAhead * rate));
  }
  haveLast = true;
  lastEndTime = start + seconds;
  lastEndSample = begin + length;
  if (length > 0) tones.push_back({begin, begin + length, frequency});
}

void SquareSynth::render(int16_t* out, int count) {
  for (int i = 0; i < count; ++i, ++position_) {
    while (!tones.empty() && tones.front().end <= position_) tones.pop_front();
    const Tone* tone = tones.empty() || tones.front().begin > position_ ? nullptr : &tones.front();
    // Frequencies the sample rate cannot carry sound as silence, as a rest would.
    if (!tone || tone->frequency <= 0 || tone->frequency * 2 >= rate) {
      out[i] = 0;
      phase = 0;
      continue;
    }
    out[i] = phase < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
    phase += static_cast<double>(tone->frequency) / rate;
    if (phase >= 1) phase -= 1;
  }
}
