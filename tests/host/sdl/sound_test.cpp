#include "pc/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/state.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

constexpr int sampleRate = 48000;

std::vector<int16_t> samplesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

// A run of samples on one side of the wave: above half the amplitude (level 1), below
// minus half (-1), or near silence (0). Samples in between belong to the run they lie
// in: a band-limited step takes a sample or two to cross and rings a little after it.
struct SampleRun {
  size_t begin, length;
  int level;
};

std::vector<SampleRun> runsOf(const std::vector<int16_t>& samples) {
  constexpr int amplitude = 6000;  // the speaker's
  std::vector<SampleRun> runs;
  int level = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    int v = samples[i];
    if (v > amplitude / 2) {
      level = 1;
    } else if (v < -amplitude / 2) {
      level = -1;
    } else if (std::abs(v) < amplitude / 8) {
      level = 0;
    }
    if (runs.empty() || level != runs.back().level) runs.push_back({i, 0, level});
    runs.back().length++;
  }
  // A step from high to low passes near 0 within a sample or two: no silence.
  std::vector<SampleRun> merged;
  for (size_t r = 0; r < runs.size(); ++r) {
    bool crossing = runs[r].level == 0 && runs[r].length <= 2 && r > 0 && r + 1 < runs.size() &&
                    runs[r - 1].level == -runs[r + 1].level && runs[r - 1].level != 0;
    if (crossing) {
      runs[r + 1].begin = runs[r].begin;
      runs[r + 1].length += runs[r].length;
      continue;
    }
    merged.push_back(runs[r]);
  }
  return merged;
}

using SdlSound = SdlHostTest;

TEST_F(SdlSound, TwentyOneTickTonesSoundOneTickEachBackToBack) {
  ASSERT_TRUE(host->audio().isOpen()) << "the disk audio driver did not open";
  // 2000 and 3000 Hz alternate: half cycles of 12 and 8 samples tell the tones apart.
  const int frequencies[2] = {2000, 3000};
  double first = host->monotonicSeconds();
  double returned[20];
  for (int i = 0; i < 20; ++i) {
    pc::playTone(frequencies[i % 2], 1);
    returned[i] = host->monotonicSeconds() - first;
  }
  // The calls are paced by the tone before: the twentieth returns after about 19 ticks.
  EXPECT_LT(returned[0], 0.01);
  EXPECT_NEAR(returned[19], 19 / pc::ticksPerSecond - host->toneLead(), 0.03);
  while (!host->audio().drained()) host->service(host->monotonicSeconds() + 0.01, false);
  host->service(host->monotonicSeconds() + 0.05, false);
  closeHost();

  std::vector<SampleRun> runs = runsOf(samplesOf(audioFile()));
  while (!runs.empty() && runs.back().level == 0) runs.pop_back();
  ASSERT_FALSE(runs.empty()) << "no sound in " << audioFile();
  size_t start = runs.front().level == 0 ? 1 : 0;
  ASSERT_LT(start, runs.size());
  // Each run belongs to the tone whose half cycle it is closest to; a tone begins at
  // the first run of its own frequency.
  std::vector<size_t> boundaries{runs[start].begin};
  int current = 0;
  for (size_t r = start; r < runs.size(); ++r) {
    ASSERT_NE(runs[r].level, 0) << "a silence between tones at sample " << runs[r].begin;
    // The phase goes on across a change of tone, so no half cycle is cut short (but
    // the last, where the sound stops).
    if (r + 1 < runs.size()) {
      EXPECT_GE(runs[r].length, 7u) << "a click at sample " << runs[r].begin;
    }
    int tone = runs[r].length > 10 ? 0 : 1;
    if (tone != current) {
      boundaries.push_back(runs[r].begin);
      current = tone;
    }
  }
  boundaries.push_back(runs.back().begin + runs.back().length);
  ASSERT_EQ(boundaries.size(), 21u) << "expected twenty tones";
  for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
    double seconds = static_cast<double>(boundaries[i + 1] - boundaries[i]) / sampleRate;
    EXPECT_NEAR(seconds, 1 / pc::ticksPerSecond, 0.001) << "tone " << i + 1;
  }
  double total = static_cast<double>(boundaries.back() - boundaries.front()) / sampleRate;
  EXPECT_NEAR(total, 20 / pc::ticksPerSecond, 0.001);
}

TEST_F(SdlSound, ATonesCallReturnsAtMostOneFrameBeforeTheToneBeforeEnds) {
  ASSERT_TRUE(host->audio().isOpen());
  EXPECT_GT(host->toneLead(), 0);
  EXPECT_LE(host->toneLead(), 1 / 60.0) << "the picture runs ahead of the sound";
}

TEST_F(SdlSound, TheBellIsAQuarterSecondNear800Hertz) {
  ASSERT_TRUE(host->audio().isOpen());
  pc::beep();
  while (!host->audio().drained()) host->service(host->monotonicSeconds() + 0.01, false);
  host->service(host->monotonicSeconds() + 0.05, false);
  closeHost();
  std::vector<SampleRun> runs = runsOf(samplesOf(audioFile()));
  while (!runs.empty() && runs.back().level == 0) runs.pop_back();
  size_t start = !runs.empty() && runs.front().level == 0 ? 1 : 0;
  ASSERT_GT(runs.size(), start + 2);
  size_t begin = runs[start].begin, end = runs.back().begin + runs.back().length;
  double seconds = static_cast<double>(end - begin) / sampleRate;
  double hertz = static_cast<double>(runs.size() - start) / 2.0 / seconds;
  EXPECT_NEAR(seconds, 0.25, 0.03);
  EXPECT_NEAR(hertz, 800, 40);
}

TEST_F(SdlSound, HurriedTonesSoundAQuarterAsLongBackToBackAtTheirPitch) {
  ASSERT_TRUE(host->audio().isOpen());
  sendKey(SDLK_TAB);
  ASSERT_TRUE(host->hurried());
  // Half a second each on the game's clock, 2000 Hz and then 3000 Hz.
  const double ticks = 9.1, gameSeconds = 200 / 22.0 / pc::ticksPerSecond;
  pc::playTone(2000, ticks);
  pc::playTone(3000, ticks);
  while (!host->audio().drained()) host->service(host->monotonicSeconds() + 0.01, false);
  host->service(host->monotonicSeconds() + 0.05, false);
  closeHost();

  std::vector<SampleRun> runs = runsOf(samplesOf(audioFile()));
  while (!runs.empty() && runs.back().level == 0) runs.pop_back();
  size_t start = !runs.empty() && runs.front().level == 0 ? 1 : 0;
  ASSERT_GT(runs.size(), start + 2);
  // Half cycles of 12 samples are the first tone's, of 8 the second's.
  size_t second = start;
  while (second < runs.size() && runs[second].length > 10) ++second;
  for (size_t r = start; r < runs.size(); ++r) {
    ASSERT_NE(runs[r].level, 0) << "a silence at sample " << runs[r].begin;
    // The pitch, in whole half cycles away from the ends and from the change of tone.
    bool inside = r > start && r + 1 < runs.size() && r + 1 != second && r != second;
    if (inside) {
      EXPECT_NEAR(runs[r].length, r < second ? 12 : 8, 1) << "at sample " << runs[r].begin;
    }
  }
  ASSERT_LT(second, runs.size()) << "the second tone sounds";
  double first = static_cast<double>(runs[second].begin - runs[start].begin) / sampleRate;
  double rest =
      static_cast<double>(runs.back().begin + runs.back().length - runs[second].begin) / sampleRate;
  EXPECT_NEAR(first, gameSeconds / SdlHost::hurryRate, 0.002);
  EXPECT_NEAR(rest, gameSeconds / SdlHost::hurryRate, 0.002);
}

TEST(SdlSoundWithoutDevice, TonesKeepTheirTimingInSilence) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  pc::resetPcState();
  SdlHost host;
  pc::installHost(&host);
  EXPECT_FALSE(host.audio().isOpen());
  double start = host.monotonicSeconds();
  for (int i = 0; i < 6; ++i) pc::playTone(440, 1);
  EXPECT_NEAR(host.monotonicSeconds() - start, 5 / pc::ticksPerSecond - host.toneLead(), 0.03);
  pc::installHost(nullptr);
}

TEST(SdlSoundWithoutDevice, SaysSoInOneLineAndNothingElse) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // ALSA, whose library prints its own errors on a machine without a sound card.
  for (const char* driver : {"alsa", "no-such-driver"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    testing::internal::CaptureStderr();
    bool open;
    {
      SdlHost host;
      open = host.audio().isOpen();
    }
    std::string said = testing::internal::GetCapturedStderr();
    if (open) {
      EXPECT_EQ(said, "") << driver;
      continue;
    }
    EXPECT_EQ(said.rfind("skarnfeld: no audio device (", 0), 0u) << driver << ": " << said;
    EXPECT_NE(said.find("); the game runs without sound\n"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << driver << ": " << said;
  }
}

}  // namespace
