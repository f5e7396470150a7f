// The speaker's square wave is band-limited: high tones carry no aliases.

#include "host/sdl/square_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Where the first of `samples` rises above the level of a faint click, or -1.
int64_t firstSound(const std::vector<int16_t>& samples) {
  for (size_t n = 0; n < samples.size(); ++n)
    if (std::abs(samples[n]) > 100) return static_cast<int64_t>(n);
  return -1;
}

// The device stopped for a fifth of a second after a tone (a busy machine, a window being
// dragged). The tone queued after the pause sounds as soon as the device goes on, so the
// sound does not stay a fifth of a second behind the game.
TEST(SquareSynth, AToneAfterAStallSoundsAsTheDeviceGoesOn) {
  SquareSynth synth(sampleRate, 6000);
  synth.queueTone(0, 440, 0.1);
  // The tone to its end, and the last of its steps settled.
  std::vector<int16_t> samples(sampleRate / 10 + 2 * SquareSynth::delay);
  synth.render(samples.data(), static_cast<int>(samples.size()));
  // Nothing rendered from 0.1 s to 0.3 s; the game queues its next tone at 0.3 s.
  synth.queueTone(0.3, 440, 0.1);
  const int64_t resumed = synth.position();
  samples.assign(sampleRate / 2, 0);
  synth.render(samples.data(), static_cast<int>(samples.size()));
  const int64_t start = firstSound(samples);
  ASSERT_GE(start, 0) << "the second tone is silent";
  EXPECT_LE(static_cast<double>(start) / sampleRate, 0.01)
      << "sounds " << static_cast<double>(start) / sampleRate << " s after the device went on"
      << " at sample " << resumed;
}

// A square wave at half the output rate or above cannot be carried: it is a rest. Below
// it the tone sounds (its harmonics are filtered away).
TEST(SquareSynth, TonesFromHalfTheOutputRateUpAreSilent) {
  const struct {
    int rate, hertz;
    bool sounds;
  } cases[] = {
      {48000, 24000, false}, {48000, 30000, false}, {8000, 4000, false},
      {8000, 3000, true},    {48000, 12000, true},
  };
  for (const auto& c : cases) {
    SquareSynth synth(c.rate, 6000);
    synth.queueTone(0, c.hertz, 0.1);
    std::vector<int16_t> samples(c.rate / 5);
    synth.render(samples.data(), static_cast<int>(samples.size()));
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    if (c.sounds) {
      EXPECT_GT(peak, 1000) << c.hertz << " Hz at " << c.rate;
    } else {
      EXPECT_EQ(peak, 0) << c.hertz << " Hz at " << c.rate;
    }
  }
}

// The volume scales every sample; muted, the samples are silent while the wave and its
// clock go on, so the tone sounds again at its own place when the sound comes back.
TEST(SquareSynth, TheGainScalesTheSamplesAndMutingKeepsTheWaveGoing) {
  const int count = sampleRate / 5;
  SquareSynth reference(sampleRate, 6000);
  reference.queueTone(0, 440, 0.15);
  std::vector<int16_t> full(count);
  reference.render(full.data(), count);
  int fullPeak = 0;
  for (int16_t s : full) fullPeak = std::max(fullPeak, std::abs(static_cast<int>(s)));

  for (double gain : {0.7, 0.3, 0.0}) {
    SquareSynth synth(sampleRate, 6000);
    synth.setGain(gain);
    synth.queueTone(0, 440, 0.15);
    std::vector<int16_t> scaled(count);
    synth.render(scaled.data(), count);
    int worst = 0, peak = 0;
    for (int n = 0; n < count; ++n) {
      worst = std::max(worst, std::abs(scaled[n] - static_cast<int>(std::lround(full[n] * gain))));
      peak = std::max(peak, std::abs(static_cast<int>(scaled[n])));
    }
    EXPECT_LE(worst, 1) << "gain " << gain;
    EXPECT_NEAR(peak, fullPeak * gain, 1) << "gain " << gain;
    EXPECT_EQ(synth.position(), reference.position()) << "the clock goes on alike";
  }

  // Muted for the middle third of the tone, then the same samples as without.
  SquareSynth muted(sampleRate, 6000);
  muted.queueTone(0, 440, 0.15);
  std::vector<int16_t> parts(count);
  const int third = count / 3;
  muted.render(parts.data(), third);
  muted.setGain(0);
  muted.render(parts.data() + third, third);
  muted.setGain(1);
  muted.render(parts.data() + 2 * third, count - 2 * third);
  for (int n = 0; n < count; ++n) {
    int16_t expected = n >= third && n < 2 * third ? 0 : full[n];
    ASSERT_EQ(parts[n], expected) << "sample " << n;
  }
}

}  // namespace
