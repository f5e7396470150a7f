#include "host/sdl/square_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A tone that starts within this much of the previous end is taken as back-to-back.
constexpr double contiguousSlack = 1e-4;
// A pause never pushes a tone further ahead of the device than this, so that a sound
// that fell behind (a device slow to start, a tone queued late) catches up at a pause.
constexpr double maxAhead = 0.005;

// The band-limited step: a Kaiser-windowed sinc with its cut-off at 0.4 of the sample
// rate, 2 * delay samples long, integrated. The aliases of a 2 kHz square wave then lie
// about 85 dB below its fundamental in 16-bit samples.
constexpr int width = SquareSynth::delay;
constexpr int phases = 256;  // step positions between two samples, interpolated linearly
constexpr double cutoff = 0.4, beta = 7.0;

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40 && term > 1e-17 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

double kernel(double x) {
  double r = x / width;
  if (r <= -1 || r >= 1) return 0;
  double sinc = x == 0 ? 1 : std::sin(M_PI * 2 * cutoff * x) / (M_PI * 2 * cutoff * x);
  return 2 * cutoff * sinc * besselI0(beta * std::sqrt(1 - r * r)) / besselI0(beta);
}

// table[p][j]: the band-limited step (0 before it, 1 after) at sample j - width + 1
// after a step that lies p / phases of a sample after sample 0.
struct Steps {
  std::array<std::array<double, 2 * width>, phases + 1> table;
  Steps() {
    // The step on a grid of 1/phases samples from -width to width, by Simpson's rule.
    int points = 2 * width * phases;
    std::vector<double> step(points + 1, 0.0);
    double h = 1.0 / phases;
    for (int i = 1; i <= points; ++i) {
      double a = -width + (i - 1) * h;
      step[i] = step[i - 1] + h / 6 * (kernel(a) + 4 * kernel(a + h / 2) + kernel(a + h));
    }
    for (double& s : step) s /= step[points];
    for (int p = 0; p <= phases; ++p) {
      for (int j = 0; j < 2 * width; ++j) {
        table[p][j] = step[(j + 1) * phases - p];  // at j - width + 1 - p / phases
      }
    }
  }
};

const Steps& steps() {
  static const Steps shared;
  return shared;
}

size_t slotOf(int64_t sample) {
  return static_cast<size_t>(((sample % (2 * width)) + 2 * width) % (2 * width));
}

}  // namespace

SquareSynth::SquareSynth(int sampleRate, int16_t amplitude)
    : rate(sampleRate), amplitude(amplitude) {
  steps();
}

void SquareSynth::queueTone(double start, int frequency, double seconds) {
  int64_t length = std::llround(std::max(0.0, seconds) * rate);
  int64_t begin = std::max<int64_t>(position_, static_cast<int64_t>(std::ceil(generated)));
  if (haveLast) {
    double gap = start - lastEndTime;
    if (gap <= contiguousSlack) {
      begin = std::max(begin, lastEndSample);
    } else {
      int64_t wanted = lastEndSample + std::llround(gap * rate);
      begin = std::clamp(wanted, begin, begin + static_cast<int64_t>(maxAhead * rate));
    }
  }
  haveLast = true;
  lastEndTime = start + seconds;
  lastEndSample = begin + length;
  if (length > 0) tones.push_back({begin, begin + length, frequency});
}

void SquareSynth::stepTo(double time, double newLevel) {
  if (newLevel == level) return;
  double size = newLevel - level;
  level = newLevel;
  // The step lies between samples n and n + 1; it rises over samples n - width + 1 to
  // n + width and has settled from n + width + 1 on.
  double whole = std::floor(time);
  auto n = static_cast<int64_t>(whole);
  double at = (time - whole) * phases;
  int p = std::min(static_cast<int>(at), phases - 1);
  double w = at - p;
  const auto& row0 = steps().table[p];
  const auto& row1 = steps().table[p + 1];
  for (int j = 0; j < 2 * width; ++j) {
    corrections[slotOf(n - width + 1 + j)] += size * ((1 - w) * row0[j] + w * row1[j]);
  }
  levels.push_back({n + width + 1, newLevel});
  settledAt = n + width + 1 + delay;
}

void SquareSynth::generateUntil(double limit) {
  while (generated < limit) {
    while (!tones.empty() && tones.front().end <= generated) tones.pop_front();
    const Tone* tone =
        !tones.empty() && tones.front().begin <= generated ? &tones.front() : nullptr;
    double stop = limit;
    if (tone) {
      stop = std::min(stop, static_cast<double>(tone->end));
    } else if (!tones.empty()) {
      stop = std::min(stop, static_cast<double>(tones.front().begin));
    }
    // Frequencies the sample rate cannot carry sound as silence, as a rest would.
    if (!tone || tone->frequency <= 0 || tone->frequency * 2 >= rate) {
      stepTo(generated, 0);
      phase = 0;
      generated = stop;
      continue;
    }
    double high = amplitude, low = -high;
    stepTo(generated, phase < 0.5 ? high : low);
    double period = static_cast<double>(rate) / tone->frequency;
    double toFlip = std::max(0.0, ((phase < 0.5 ? 0.5 : 1.0) - phase) * period);
    if (generated + toFlip < stop) {
      generated += toFlip;
      phase = phase < 0.5 ? 0.5 : 0.0;
      stepTo(generated, phase < 0.5 ? high : low);
    } else {
      phase = std::min(phase + (stop - generated) / period, std::nextafter(1.0, 0.0));
      generated = stop;
    }
  }
}

void SquareSynth::render(int16_t* out, int count) {
  if (idle()) {
    // Silence, as most of the time: nothing to work out.
    std::fill(out, out + count, int16_t{0});
    position_ += count;
    generated = std::max(generated, static_cast<double>(position_));
    phase = 0;
    return;
  }
  for (int i = 0; i < count; ++i, ++position_) {
    // Output sample m shows the wave at sample m - delay, whose ringing may start with
    // steps up to sample m.
    generateUntil(static_cast<double>(position_));
    int64_t shown = position_ - delay;
    while (!levels.empty() && levels.front().settledFrom <= shown) {
      settledLevel = levels.front().level;
      levels.pop_front();
    }
    size_t slot = slotOf(shown);
    double value = (settledLevel + corrections[slot]) * gain;
    corrections[slot] = 0;
    out[i] = static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
  }
}
