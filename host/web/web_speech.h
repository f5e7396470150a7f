#pragma once
// The game's text for screen readers in the page: the line feed's announcements go to
// the page's live region, gathered until the program waits for input or pauses, and the
// visible page's text to its text mirror, while the page's speech option is on.
#include <cstdint>
#include <string>

#include "host/common/line_feed.h"
#include "host/common/screen_mirror.h"

class WebSpeech {
 public:
  WebSpeech();
  WebSpeech(const WebSpeech&) = delete;  // its line feed calls back into it
  WebSpeech& operator=(const WebSpeech&) = delete;

  // From the host: the text hook and its calls between prints. `pause` is the game time
  // the program is about to wait without input.
  void printed(int row, int column, const std::string& text, bool endLine);
  void edited(char character, bool erased);
  void settle(bool waitingForInput, double pause = 0);
  // The program ended: what is held is announced, and the next run starts afresh.
  void finish();
  // A frame is shown: the mirror follows the screen when its text changed.
  void present();
  // A beep sounded: on a screen without text the page counts the countdown's seconds.
  void beeped();

 private:
  void toPage(const Announcement& announcement);
  void passOn(bool waitingForInput);

  LineFeed feed;
  bool unsent = false;  // announced since the region last had its update
  double paused = 0;    // game seconds waited without input since the last of them
  ScreenMirror mirror;
  uint64_t mirroredVersion = ~uint64_t{0};
  std::string mirrored;
};
