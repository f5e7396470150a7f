// The speaker's square wave is band-limited: high tones carry no aliases.

#include "host/sdl/square_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 48000;

// The power of the component at `hertz` in one second of samples (a whole number of
// cycles of every harmonic, so each falls on its own bin).
double powerAt(const std::vector<double>& x, int hertz) {
  double re = 0, im = 0;
  for (size_t n = 0; n < x.size(); ++n) {
    double angle = 2 * M_PI * hertz * static_cast<double>(n) / sampleRate;
    re += x[n] * std::cos(angle);
    im -= x[n] * std::sin(angle);
  }
  double scale = 2.0 / static_cast<double>(x.size());
  return (re * re + im * im) * scale * scale / 2;
}

TEST(SquareSynth, A1999HertzToneHasItsAliasesSixtyDecibelsDown) {
  const int hertz = 1999;
  SquareSynth synth(sampleRate, 6000);
  synth.queueTone(0, hertz, 1.5);
  std::vector<int16_t> samples(sampleRate + sampleRate / 5);
  synth.render(samples.data(), static_cast<int>(samples.size()));
  // One second well inside the tone.
  std::vector<double> second(samples.begin() + sampleRate / 10,
                             samples.begin() + sampleRate / 10 + sampleRate);

  double total = 0, mean = 0;
  for (double v : second) mean += v / sampleRate;
  for (double v : second) total += (v - mean) * (v - mean) / sampleRate;
  double fundamental = powerAt(second, hertz), harmonics = 0;
  for (int k = 1; k * hertz < sampleRate / 2; k += 2) harmonics += powerAt(second, k * hertz);
  // Whatever is not a harmonic below half the sample rate has folded back from above it.
  double aliases = std::max(total - harmonics, 1e-12);
  double below = 10 * std::log10(fundamental / aliases);
  EXPECT_GE(below, 60.0) << "aliases only " << below << " dB below the fundamental";
  RecordProperty("aliasesBelowFundamentalDb", std::to_string(below));
  // Still a square wave: the fundamental of one of amplitude 6000 is 4/pi times as high.
  EXPECT_NEAR(std::sqrt(2 * fundamental), 6000 * 4 / M_PI, 60);
  EXPECT_NEAR(powerAt(second, 3 * hertz) / fundamental, 1.0 / 9, 0.01);
}

}  // namespace
