/*
 * Passes printed text to a line feed, whose announcements come back through toPage, and to a
 * screen mirror. An announcement marks the update unsent and restarts the pause count; settle then
 * ends the update at an input wait or after enough paused game time. The mirror's text goes out
 * separately, from present.
 */
#include "host/web/web_speech.h"

#include "host/common/cp437.h"
#include "host/web/web_bridge.h"
#include "pc/state.h"

namespace {

// What the game prints without pausing this long in game time goes in one update: its
// own waits end an update, never the speed of the machine.
constexpr double gatherPause = 0.25;

}  // namespace

WebSpeech::WebSpeech() : feed([this](const Announcement& a) { toPage(a); }) {}

void WebSpeech::toPage(const Announcement& announcement) {
  if (!web_speech_on()) return;
  web_announce(static_cast<int>(announcement.kind),
               utf8FromCp437(spokenText(announcement)).c_str());
  unsent = true;
  paused = 0;
}

void WebSpeech::passOn(bool waitingForInput) {
  web_announce_gathered(waitingForInput);
  unsent = false;
  paused = 0;
}

void WebSpeech::printed(int row, int column, const std::string& text, bool endLine) {
  mirror.printed(row, column, text);
  feed.printed(row, column, text, endLine);
}

void WebSpeech::edited(char character, bool erased) {
  feed.edited(character, erased);
}

// The feed settles first, so that announcements it makes here join this update. Pauses add up:
// with text unsent, three of 0.1 pass it on at the third, when 0.3 exceeds 0.25.
void WebSpeech::settle(bool waitingForInput, double pause) {
  feed.settle(waitingForInput);
  if (!web_speech_on()) return;
  if (waitingForInput) {
    passOn(true);
    return;
  }
  paused += pause;
  if (unsent && paused >= gatherPause) passOn(false);
}

void WebSpeech::finish() {
  feed.finish();
  if (unsent) passOn(false);
  feed = LineFeed([this](const Announcement& a) { toPage(a); });
  mirror = ScreenMirror();
  mirroredVersion = ~uint64_t{0};
  mirrored = "\n";  // the mirror empties at the next frame
}

void WebSpeech::beeped() {
  if (web_speech_on() && mirror.lines().empty()) web_beeped();
}

void WebSpeech::present() {
  uint64_t version = pc::displayState().version;
  // The version is not recorded while speech is off, so a change made then is still picked up
  // later.
  if (version == mirroredVersion || !web_speech_on()) return;
  mirroredVersion = version;
  std::string text;
  for (const std::string& line : mirror.lines()) text += line + "\n";
  if (text == mirrored) return;
  mirrored = text;
  web_mirror(utf8FromCp437(text).c_str());
}
