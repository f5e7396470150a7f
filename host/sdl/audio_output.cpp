#include "host/sdl/audio_output.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr int sampleRate = 48000;
constexpr int bufferSamples = 480;  // 10 ms, a whole number of milliseconds per buffer
constexpr int16_t amplitude = 6000;
// Standard error goes to /dev/null while it lives: the sound libraries below SDL print
// their own errors when a machine has no sound card, and the game reports it in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved >= 0) {
      dup2(saved, STDERR_FILENO);
      close(saved);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved = -1;
};

// Starts SDL's audio and opens the default device quietly; 0 and the reason on failure.
SDL_AudioDeviceID openQuietly(const SDL_AudioSpec& wanted, SDL_AudioSpec& obtained,
                              std::string& reason) {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return 0;
  }
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return device;
}

}  // namespace

AudioOutput::AudioOutput() {
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = bufferSamples;
  wanted.callback = &AudioOutput::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  synth = std::make_unique<SquareSynth>(sampleRate, amplitude);
  std::string reason;
  device = openQuietly(wanted, obtained, reason);
  if (device == 0) {
    synth.reset();
    std::fprintf(stderr, "skarnfeld: no audio device (%s); the game runs without sound\n",
                 reason.c_str());
    return;
  }
  double bufferSeconds = static_cast<double>(obtained.samples) / obtained.freq;
  leadSeconds = std::max(0.05, 3 * bufferSeconds);
  SDL_PauseAudioDevice(device, 0);
}

AudioOutput::~AudioOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::queueTone(double start, int frequency, double seconds) {
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  synth->queueTone(start, frequency, seconds);
  SDL_UnlockAudioDevice(device);
}

bool AudioOutput::drained() {
  if (device == 0) return true;
  SDL_LockAudioDevice(device);
  bool idle = synth->idle();
  SDL_UnlockAudioDevice(device);
  return idle;
}

void AudioOutput::fill(void* self, Uint8* stream, int bytes) {
  auto* output = static_cast<AudioOutput*>(self);
  output->synth->render(reinterpret_cast<int16_t*>(stream), bytes / 2);
}
