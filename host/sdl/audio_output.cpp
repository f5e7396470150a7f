#include "host/sdl/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace {
constexpr int sampleRate = 48000;
constexpr int bufferSamples = 480;  // 10 ms, a whole number of milliseconds per buffer
constexpr int16_t amplitude = 6000;
}  // namespace

AudioOutput::AudioOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = bufferSamples;
  wanted.callback = &AudioOutput::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  synth = std::make_unique<SquareSynth>(sampleRate, amplitude);
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    synth.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
