#pragma once
// The browser: the PC's display on the page's canvas, its keyboard and mouse, the
// speaker in Web Audio, the printer as a download and the files in the browser's storage.
// Every wait hands the browser its turn, so the page stays responsive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/game_clock.h"
#include "host/common/link_channel.h"
#include "host/common/menu_watch.h"
#include "host/common/paced_clock.h"
#include "host/common/text_console.h"
#include "host/web/web_speech.h"
#include "pc/host.h"
#include "pc/screen.h"

class WebHost : public pc::Host {
 public:
  // `link` carries a network war's messages (not owned).
  explicit WebHost(LinkChannel& link);

  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
  void service(double until, bool waitingForInput) override;
  void tick() override;
  void waitRetrace() override;
  void soundTone(double start, int frequency, double seconds, bool isBeep) override;
  // The page's lead is real time; the program counts it on the game's clock.
  double toneLead() override { return 0.05 * gameClock.rate(); }
  void printLine(const std::string& text) override;
  // On the browser's console, and on the canvas until a screen mode is set.
  void consoleText(const std::string& text) override;
  void fileWritten(const std::string& name) override;
  std::optional<double> fixedSeed() override { return seed; }
  bool mousePresent() override { return mouse; }
  void textPrinted(int row, int column, const std::string& text, bool endLine) override {
    speech.printed(row, column, text, endLine);
    if (std::optional<bool> inWar = menu.printed(text)) menuRead = inWar;
  }
  void lineEdited(char character, bool erased) override {
    speech.edited(character, erased);
    menu.edited(character, erased);
  }
  void inputAwaited(pc::InputWait kind) override;
  void linkSend(const std::string& json) override { link.send(json); }

  // Mounts the browser's storage as the game folder, fills it with the game's data and
  // makes it the current directory. Without storage the folder lives for the session.
  void prepareGameFolder(const std::string& dataFolder, const std::string& gameFolder);
  // Waits without end until the page asks for a restart (after the game has ended).
  void waitForRestart();
  // Starts or ends a hurry of the game's clock (the page's Tab held or its Hurry button).
  void hurry(bool on) { gameClock.hurry(on, realSeconds()); }
  // Game seconds a real second, now.
  double clockRate() const { return gameClock.rate(); }

 private:
  // Real seconds since the start, as the page's clock counts them.
  double realSeconds() const;
  // Takes the page's queued input; returns whether any reached the program.
  bool takeInput();
  // Takes the page's input and what the link brought; whether any reached the program.
  bool takeArrivals();
  // Shows the visible page if it changed since the last frame.
  void present();
  // Presents when a frame is due and lets the page run when it has waited too long.
  void frameWork(double now);
  // Waits until game time `until`, or input when `waitingForInput`, showing frames.
  void serve(double until, bool waitingForInput);

  static constexpr double hurryRate = 4;
  LinkChannel& link;
  MenuWatch menu;                // tells the link when the game goes into the network war and back
  std::optional<bool> menuRead;  // what it read last, for the link at the next arrivals
  double started;
  // The game's time may fall this many real seconds behind its pace before it takes up
  // the pace's time: page turns and frames late by that much change nothing it sees.
  static constexpr double paceSlack = 0.05;
  PacedClock gameClock{hurryRate, paceSlack};
  DayClock timeOfDay;
  ToneTimeline toneTimeline;
  double nextFrame = 0;
  double lastYield = 0;
  std::optional<double> seed;
  bool mouse;
  bool storage = false;
  bool restartAsked = false;
  int pointerShown = -1;
  uint64_t shownVersion = ~uint64_t{0};
  TextConsole console;
  uint64_t shownConsole = ~uint64_t{0};
  std::vector<uint8_t> shownPixels;
  std::vector<uint32_t> rgba;
  WebSpeech speech;
};
