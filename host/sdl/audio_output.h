#pragma once
// The speaker on the desktop's audio device: the square-wave synthesiser, fed from
// SDL's audio callback. Without an audio device every tone is silently dropped; the
// services pace tones by the host clock, so the timing stays the same.
#include <SDL2/SDL_audio.h>

#include <memory>

#include "host/sdl/square_synth.h"

class AudioOutput {
 public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool isOpen() const { return device != 0; }
  void queueTone(double start, int frequency, double seconds);
  // How long before a tone ends the next one must be queued so that the device,
  // which renders a few buffers ahead, never runs dry between them.
  double lead() const { return leadSeconds; }
  // Whether every queued tone has been rendered.
  bool drained();

 private:
  static void fill(void* self, Uint8* stream, int bytes);
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<SquareSynth> synth;
  double leadSeconds = 0;
};
