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
  feed.settle(waitingForInput);
}

void DesktopSpeech::finish() {
  feed.finish();
}

void DesktopSpeech::playerTyped() {
  link->cancel();
}

void DesktopSpeech::repeatScreen() {
  feed.settle(false);
  std::string text;
  for (const std::string& line : mirror.lines()) text += line + "\n";
  link->cancel();
  if (!text.empty()) link->say(utf8FromCp437(text));
}

// Each message waits for the one before it; none interrupts another.
void DesktopSpeech::say(const Announcement& announcement) {
  std::string text = utf8FromCp437(spokenText(announcement));
  if (announcement.kind == Announcement::Kind::typed && text.size() == 1)
    link->sayCharacter(text);
  else
    link->say(text);
}
