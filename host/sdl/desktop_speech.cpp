#include "host/sdl/desktop_speech.h"

#include "host/common/cp437.h"

std::unique_ptr<DesktopSpeech> DesktopSpeech::open() {
  std::unique_ptr<SpeechLink> link = SpeechLink::open();
  if (!link) return nullptr;
  return std::unique_ptr<DesktopSpeech>(new DesktopSpeech(std::move(link)));
}

DesktopSpeech::DesktopSpeech(std::unique_ptr<SpeechLink> l)
    : link(std::move(l)), feed([this](const Announcement& a) { say(a); }) {}

DesktopSpeech::~DesktopSpeech() = default;

void DesktopSpeech::printed(int row, int column, const std::string& text, bool endLine) {
  mirror.printed(row, column, text);
  feed.printed(row, column, text, endLine);
}

void DesktopSpeech::edited(char character, bool erased) {
  feed.edited(character, erased);
}

void DesktopSpeech::settle(bool waitingForInput) {
  stopIfTyped();
  feed.settle(waitingForInput);
}

void DesktopSpeech::finish() {
  feed.finish();
}

// The stop waits for the key's echo, which stops what is said by itself: stopped now, the
// next announcement would begin and the echo would cut that one too.
void DesktopSpeech::playerTyped() {
  stopDue = true;
}

void DesktopSpeech::stopIfTyped() {
  if (stopDue) link->stop();
  stopDue = false;
}

void DesktopSpeech::repeatScreen() {
  feed.settle(false);
  std::string text;
  for (const std::string& line : mirror.lines()) text += line + "\n";
  if (!text.empty()) sayInstead(utf8FromCp437(text));
}

void DesktopSpeech::repeatPrevious() {
  feed.settle(false);
  if (auto text = history.previous()) sayInstead(*text);
}

void DesktopSpeech::repeatNext() {
  feed.settle(false);
  if (auto text = history.next()) sayInstead(*text);
}

// What the player asked for is said now; what it cut short stays in the history.
void DesktopSpeech::sayInstead(const std::string& text) {
  stopDue = false;
  link->cancel();
  link->say(text);
}

// Each announcement waits for the ones before it; a typed character goes before them all.
void DesktopSpeech::say(const Announcement& announcement) {
  std::string text = utf8FromCp437(spokenText(announcement));
  switch (announcement.kind) {
    case Announcement::Kind::typed:
    case Announcement::Kind::erased:
      stopDue = false;
      link->sayAtOnce(text, announcement.kind == Announcement::Kind::typed && text.size() == 1);
      return;
    default:
      stopIfTyped();
      history.add(text);
      link->say(text);
  }
}
