#pragma once
// The real machine: the PC's display in a desktop window, its keyboard and mouse,
// the speaker on the audio device and the printer on the print spool.
#include <SDL2/SDL_events.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "host/common/game_clock.h"
#include "host/common/link_channel.h"
#include "host/common/menu_watch.h"
#include "host/common/paced_clock.h"
#include "host/net/net_link.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/desktop_speech.h"
#include "host/sdl/friend_panel.h"
#include "host/sdl/game_window.h"
#include "host/sdl/printer_spool.h"
#include "host/sdl/window_settings.h"
#include "pc/host.h"
#include "pc/screen.h"

class SdlHost : public pc::Host {
 public:
  struct Config {
    WindowPlacement placement;
    bool mouse = true;        // false: the PC has no mouse driver
    bool speech = false;      // the game's text spoken (DesktopSpeech)
    bool help = true;         // the help line at a long wait, and a click that answers "any key"
    bool helpSetting = true;  // window.conf's help, saved back whatever --plain says
    int volume = 100;         // per cent
    bool muted = false;
    std::filesystem::path settingsFile;  // where the settings are saved at the end; empty: not
    LinkChannel* link = nullptr;         // a war with another machine (not owned); none: no link
    std::string server;                  // window.conf's server, as the panel last used it
    // Sets up the link of a war that the panel hosts or joins (as --host and --join do) and
    // hands it to useLink; throws std::exception saying why it cannot. None: no panel wars.
    std::function<void(const NetOptions&)> startLink;
    // Closes the link that startLink set up, once the player left its room.
    std::function<void()> endLink;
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
  void inputAwaited(pc::InputWait kind) override;
  void linkSend(const std::string& json) override;
  // The room left: the link closed, the title and the panel without it.
  bool linkLeft() override;

  // From now on the war is played over `link` (not owned).
  void useLink(LinkChannel* link);
  // The room's code in the title and, with its link, in the panel.
  void roomMade(const std::string& room, const std::string& link);
  FriendPanel& friendPanel() { return panel; }

  // The event that wakes the window's wait when the link brings something.
  static uint32_t linkEvent();

  // After this long waiting with no input, the window says how to go on.
  static constexpr double helpDelay = 3.0;
  // How many times faster the game's clock runs while Tab is held.
  static constexpr double hurryRate = 4.0;

  bool hurried() const { return gameClock.hurried(); }

  GameWindow& window() { return gameWindow; }
  AudioOutput& audio() { return audioOutput; }

 private:
  // Handles one event; returns whether it brought the program input.
  bool handleEvent(const SDL_Event& event);
  bool dispatchEvent(const SDL_Event& event);
  bool handleKeyDown(const SDL_KeyboardEvent& key);
  bool drainEvents();
  // Seconds since the host started on the steady clock, whatever the game's clock does.
  double realSeconds() const;
  // Waits until the game time `until`, or input with `waitingForInput`.
  void waitFor(double until, bool waitingForInput);
  // Events, the printer's idle job and, at real time `real`, a frame; returns whether
  // input arrived.
  bool frameWork(double real);
  void movePointer(int windowX, int windowY);
  // A left click at a wait for any key is Enter; returns whether it was taken so.
  bool clickAnswers(const SDL_MouseButtonEvent& button);
  // The help line as it should be shown now, and when it falls due.
  std::string helpLine() const;
  std::string helpDue(double now) const;
  // The time the help line goes by at real time `real`: within a wait, how far the wait
  // has come on its pace, though the game's time stands at its start until it ends.
  double helpClock(double real);
  double helpTime() const;
  void takeScreenshot();
  // A key or text for the open panel, and what it asked for.
  void panelRequest(FriendPanel::Request request);
  // The panel as it stands now, on the window.
  void updatePanel();
  std::string linkStatus() const;
  // The game went into the network war or back to its menu, as `menu` read it: to the link.
  void menuRead(std::optional<bool> inWar);
  // Where the other player is (here or away) and what their game last said they do.
  std::string friendWhere() const;
  // What the help line says first of the war's link: the server's trouble, why the link was
  // closed, what happened to the war meanwhile, or what the friend does (or that they are away).
  std::string linkProblem() const;
  // The link closed: no seat, and the title and the panel without the room.
  void closeLink();
  // The server refused the seat during the war: the link is closed and the help line and
  // the panel say why until the player leaves the room.
  void seatLost(const std::string& reason);
  // Ctrl+M, Ctrl+Minus and Ctrl+Plus; returns whether the key was one of them.
  bool soundKey(SDL_Keycode code);
  [[noreturn]] void endAtOnce();
  void savePlacement();

  Config config;
  GameWindow gameWindow;
  AudioOutput audioOutput;
  PrinterSpool printer;
  FriendPanel panel;
  std::string lastPrinted;  // the text the program printed last: its screen's own prompt
  bool linkScreen = false;  // the screen is a wait on the link that Esc leaves
  std::string linkEnd;      // why the link was closed during the war, until the room is left
  std::string roomLeft;     // the room of the link closed last
  MenuWatch menu;           // tells the link when the game goes into the network war and back
  std::optional<bool> playingWar;         // what it read last, for a link set up later
  std::unique_ptr<DesktopSpeech> speech;  // null without --speech or speech-dispatcher
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // The game's time may fall this many real seconds behind its pace before it takes up
  // the pace's time: sleeps and frames late by that much change nothing the program sees.
  static constexpr double paceSlack = 0.05;
  PacedClock gameClock{hurryRate, paceSlack};
  DayClock timeOfDay;
  ToneTimeline toneTimeline;
  double framePeriod;
  double nextFrame = 0;              // in real seconds: frames keep the display's pace
  double lastPump = -1;              // real time the desktop's events were last fetched
  int pointerX = -1, pointerY = -1;  // last pointer position in the window
  pc::InputWait awaited = pc::InputWait::none;
  double quietSince = 0;  // when the wait began or input last came
  double waitEnd = -std::numeric_limits<double>::infinity();  // the end of the wait going on
  bool swallowRelease = false;            // the left button's release after a click taken as Enter
  int mappedWidth = 0, mappedHeight = 0;  // the mode size the pointer was mapped for
  time_t offsetSecond = -1;               // the second the local time offset was read in
  long localOffset = 0;                   // seconds east of UTC
};
