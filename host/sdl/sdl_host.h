#pragma once
// The real machine: the PC's display in a desktop window, its keyboard and mouse,
// the speaker on the audio device and the printer on the print spool.
#include <SDL2/SDL_events.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "host/sdl/audio_output.h"
#include "host/sdl/desktop_speech.h"
#include "host/sdl/game_window.h"
#include "host/sdl/printer_spool.h"
#include "host/sdl/window_settings.h"
#include "pc/host.h"
#include "pc/screen.h"

class SdlHost : public pc::Host {
 public:
  struct Config {
    WindowPlacement placement;
    bool mouse = true;                   // false: the PC has no mouse driver
    bool speech = false;                 // the game's text spoken (DesktopSpeech)
    std::filesystem::path settingsFile;  // where the placement is saved at the end; empty: not
  };
  // Opens the window and the audio device. Throws std::runtime_error without a display.
  explicit SdlHost(const Config& config);
  SdlHost();
  ~SdlHost() override;

  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
  void service(double until, bool waitingForInput) override;
  void tick() override;
  void waitRetrace() override;
  void soundTone(double start, int frequency, double seconds, bool isBeep) override;
  double toneLead() override;
  void printLine(const std::string& text) override;
  // On the terminal, and in the window until a screen mode is set.
  void consoleText(const std::string& text) override;
  bool mousePresent() override;
  void textPrinted(int row, int column, const std::string& text, bool endLine) override;
  void lineEdited(char character, bool erased) override;

  GameWindow& window() { return gameWindow; }
  AudioOutput& audio() { return audioOutput; }

 private:
  // Handles one event; returns whether it brought the program input.
  bool handleEvent(const SDL_Event& event);
  bool handleKeyDown(const SDL_KeyboardEvent& key);
  bool drainEvents();
  // Events, the printer's idle job and, when due, a frame; returns whether input arrived.
  bool frameWork(double now);
  void movePointer(int windowX, int windowY);
  void takeScreenshot();
  [[noreturn]] void endAtOnce();
  void savePlacement();

  Config config;
  GameWindow gameWindow;
  AudioOutput audioOutput;
  PrinterSpool printer;
  std::unique_ptr<DesktopSpeech> speech;  // null without --speech or speech-dispatcher
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  double framePeriod;
  double nextFrame = 0;
  double lastPump = -1;                   // when the desktop's events were last fetched
  double lastClockRead = -1;              // when the program last read the time of day
  int pointerX = -1, pointerY = -1;       // last pointer position in the window
  int mappedWidth = 0, mappedHeight = 0;  // the mode size the pointer was mapped for
  time_t offsetSecond = -1;               // the second the local time offset was read in
  long localOffset = 0;                   // seconds east of UTC
};
