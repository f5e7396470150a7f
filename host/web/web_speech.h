#pragma once
// The game's text for screen readers in the page: the line feed's announcements go to
// the page's live region, gathered until the program waits for input, and the visible
// page's text to its text mirror, while the page's speech option is on.
#include <cstdint>
#include <string>

#include "host/common/line_feed.h"
#include "host/common/screen_mirror.h"

class WebSpeech {
 public:
  WebSpeech();

  // From the host: the text hook and its calls between prints.
  void printed(int row, int column, const std::string& text, bool endLine);
  void edited(char character, bool erased);
  void settle(bool waitingForInput);
  // The program ended: what is held is announced, and the next run starts afresh.
  void finish();
  // A frame is shown: the mirror follows the screen when its text changed.
  void present();

 private:
  LineFeed feed;
  ScreenMirror mirror;
  uint64_t mirroredVersion = ~uint64_t{0};
  std::string mirrored;
};
