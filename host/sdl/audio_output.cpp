#include "host/sdl/audio_output.h"

#include <SDL2/SDL.h>

#include <string>

#include "host/sdl/quiet_standard_error.h"

namespace {
constexpr int sampleRate = 48000;
// 5 ms: small, so that a tone is queued at most three buffers (15 ms, within one frame
// of the display) before the one it follows ends.
constexpr int bufferSamples = 240;
constexpr int16_t amplitude = 6000;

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

AudioOutput::AudioOutput()
    : synth(std::make_unique<SquareSynth>(sampleRate, amplitude)),
      leadSeconds(3.0 * bufferSamples / sampleRate) {
  // Some sound systems take a tenth of a second to open: the window does not wait. An
  // SDL thread, so that SDL frees what it keeps per thread when it ends.
  opener = SDL_CreateThread(
      [](void* self) {
        static_cast<AudioOutput*>(self)->open();
        return 0;
      },
      "skarnfeld-audio-open", this);
  if (!opener) open();
}

void AudioOutput::open() {
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = bufferSamples;
  wanted.callback = &AudioOutput::fill;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  std::string reason;
  SDL_AudioDeviceID opened = openQuietly(wanted, obtained, reason);
  if (opened == 0) {
    writeErrorLine("skarnfeld: no audio device (" + reason + "); the game runs without sound");
    openFailed = true;
    return;
  }
  leadSeconds = 3.0 * obtained.samples / obtained.freq;
  device = opened;
  SDL_PauseAudioDevice(opened, 0);
}

void AudioOutput::waitForOpen() {
  if (!opener) return;
  SDL_WaitThread(opener, nullptr);
  opener = nullptr;
}

AudioOutput::~AudioOutput() {
  waitForOpen();
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::isOpen() {
  waitForOpen();
  return device != 0;
}

void AudioOutput::queueTone(double start, int frequency, double seconds) {
  // Tones queued while the device opens sound once it runs; without one they are dropped.
  if (openFailed) return;
  std::lock_guard<std::mutex> lock(synthLock);
  synth->queueTone(start, frequency, seconds);
}

void AudioOutput::setVolume(int percent, bool muted) {
  std::lock_guard<std::mutex> lock(synthLock);
  synth->setGain(muted ? 0.0 : percent / 100.0);
}

bool AudioOutput::drained() {
  waitForOpen();
  if (device == 0) return true;
  std::lock_guard<std::mutex> lock(synthLock);
  return synth->idle();
}

void AudioOutput::fill(void* self, Uint8* stream, int bytes) {
  auto* output = static_cast<AudioOutput*>(self);
  std::lock_guard<std::mutex> lock(output->synthLock);
  output->synth->render(reinterpret_cast<int16_t*>(stream), bytes / 2);
}
