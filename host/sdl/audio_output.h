#pragma once
// The speaker on the desktop's audio device: the square-wave synthesiser, fed from
// SDL's audio callback. Without an audio device every tone is silently dropped; the
// services pace tones by the host clock, so the timing stays the same.
#include <SDL2/SDL_audio.h>
#include <SDL2/SDL_thread.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "host/sdl/square_synth.h"

class AudioOutput {
 public:
  // Starts opening the audio device; tones may be queued at once.
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Whether a device opened (waits until the attempt is over).
  bool isOpen();
  void queueTone(double start, int frequency, double seconds);
  // How long before a tone ends the next one must be queued so that the device,
  // which renders a few buffers ahead, never runs dry between them.
  double lead() const { return leadSeconds; }
  // The loudness in per cent; muted, the samples are silent but the tones go on.
  void setVolume(int percent, bool muted);
  // Whether every queued tone has been rendered.
  bool drained();

 private:
  void open();
  void waitForOpen();
  static void fill(void* self, Uint8* stream, int bytes);
  std::mutex synthLock;  // between the game's thread and the device's
  std::unique_ptr<SquareSynth> synth;
  std::atomic<SDL_AudioDeviceID> device{0};
  std::atomic<double> leadSeconds;
  std::atomic<bool> openFailed{false};
  SDL_Thread* opener = nullptr;
};
