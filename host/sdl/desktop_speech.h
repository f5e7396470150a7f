#pragma once
// The game's text spoken on the desktop through its speech service (speech_link.h): every
// announcement of the line feed queued and said whole, in order, in the words of
// spoken_feed.h (the history keeps the full text), hit reports printed together said
// together; a refused answer said; the countdown's numbers said as its beeps sound; the
// help of a wait said after the screen's words; a key for the game stops
// only the one being said; typed characters echoed at once; the screen again, and the
// history of announcements walked back and forth, on request.
#include <memory>
#include <string>

#include "host/common/line_feed.h"
#include "host/common/screen_mirror.h"
#include "host/common/spoken_feed.h"
#include "host/sdl/speech_history.h"
#include "host/sdl/speech_link.h"

class DesktopSpeech {
 public:
  // Connects to the speech service; without it, writes one line saying so to standard
  // error and returns nothing, and the game plays on silently.
  static std::unique_ptr<DesktopSpeech> open();
  ~DesktopSpeech();
  DesktopSpeech(const DesktopSpeech&) = delete;
  DesktopSpeech& operator=(const DesktopSpeech&) = delete;

  // From the host: the text hook, its calls between prints (`answerAwaited`: the wait is
  // for a typed line or a pick; `help`: what the window's help line will say at this wait,
  // said once after what the screen announced), a beep, and the end of the program.
  void printed(int row, int column, const std::string& text, bool endLine);
  void edited(char character, bool erased);
  void settle(bool waitingForInput, bool answerAwaited, const std::string& help);
  void beeped();
  void finish();

  // The player pressed a key for the game: the announcement being said stops, at once by
  // the key's echo or else before anything more is said; those waiting follow.
  void playerTyped();
  // Says the text of the screen as it is now, from the top (the review key).
  void repeatScreen();
  // Says the announcement before or after the one the history keys said last (at first,
  // the newest), instead of all that is being said or waits.
  void repeatPrevious();
  void repeatNext();
  // The window's own text (its panel), said in turn after what waits and kept in the
  // history; never read as the game's screen.
  void sayWindowText(const std::string& text);

 private:
  explicit DesktopSpeech(std::unique_ptr<SpeechLink> link);
  void say(const Announcement& announcement);
  void sayInTurn(const std::string& full, const std::string& said);
  void stopIfTyped();
  void sayInstead(const std::string& text);
  void sayReports();

  std::unique_ptr<SpeechLink> link;
  LineFeed feed;
  ScreenMirror mirror;
  SpokenFeed words;
  SpeechHistory history;
  bool stopDue = false;  // a key was typed and what is being said has not yet stopped
  std::string reports;   // hit reports not yet said
};
