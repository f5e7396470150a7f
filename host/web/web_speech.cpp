/*
 * Sends printed text to the page in two forms: announcements from a line feed, and a mirror of the
 * whole screen that present sends when its text has changed.
 */
#include "host/web/web_speech.h"

#include "host/common/cp437.h"
#include "host/web/web_bridge.h"
#include "pc/state.h"

namespace {

void toPage(const Announcement& announcement) {
  if (!web_speech_on()) return;
  web_announce(static_cast<int>(announcement.kind),
               utf8FromCp437(spokenText(announcement)).c_str());
}

}  // namespace

WebSpeech::WebSpeech() : feed(toPage) {}

void WebSpeech::printed(int row, int column, const std::string& text, bool endLine) {
  mirror.printed(row, column, text);
  feed.printed(row, column, text, endLine);
}

void WebSpeech::edited(char character, bool erased) {
  feed.edited(character, erased);
}

void WebSpeech::settle(bool waitingForInput) {
  feed.settle(waitingForInput);
  if (waitingForInput && web_speech_on()) web_announce_wait();
}

void WebSpeech::finish() {
  feed.finish();
  // Replaced only after finish, so the new run inherits no unfinished line.
  feed = LineFeed(toPage);
  mirror = ScreenMirror();
  mirroredVersion = ~uint64_t{0};
  mirrored = "\n";  // the mirror empties at the next frame
}

void WebSpeech::present() {
  uint64_t version = pc::displayState().version;
  // With speech off the version is not noted, so switching it on lets the next frame compare the
  // current text.
  if (version == mirroredVersion || !web_speech_on()) return;
  mirroredVersion = version;
  std::string text;
  for (const std::string& line : mirror.lines()) text += line + "\n";
  // Drawing can change the version and leave the text alone.
  if (text == mirrored) return;
  mirrored = text;
  web_mirror(utf8FromCp437(text).c_str());
}
