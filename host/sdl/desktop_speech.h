#pragma once
// The game's text spoken on the desktop through its speech service (speech_link.h): the
// line feed's announcements politely queued, cut short when the player types, and the
// current screen again on request.
#include <memory>
#include <string>

#include "host/common/line_feed.h"
#include "host/common/screen_mirror.h"
#include "host/sdl/speech_link.h"

class DesktopSpeech {
 public:
  // Connects to the speech service; without it, writes one line saying so to standard
  // error and returns nothing, and the game plays on silently.
  static std::unique_ptr<DesktopSpeech> open();
  ~DesktopSpeech();
  DesktopSpeech(const DesktopSpeech&) = delete;
  DesktopSpeech& operator=(const DesktopSpeech&) = delete;

  // From the host: the text hook, its calls between prints, and the end of the program.
  void printed(int row, int column, const std::string& text, bool endLine);
  void edited(char character, bool erased);
  void settle(bool waitingForInput);
  void finish();

  // The player pressed a key for the game: what is being said stops.
  void playerTyped();
  // Says the text of the screen as it is now, from the top (the review key).
  void repeatScreen();

 private:
  explicit DesktopSpeech(std::unique_ptr<SpeechLink> link);
  void say(const Announcement& announcement);

  std::unique_ptr<SpeechLink> link;
  LineFeed feed;
  ScreenMirror mirror;
};
