#include "host/sdl/desktop_speech.h"

#include <utility>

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

void DesktopSpeech::settle(bool waitingForInput, bool answerAwaited, const std::string& help) {
  stopIfTyped();
  feed.settle(waitingForInput);
  sayReports();
  if (!waitingForInput) return;
  // A list printed before the question is said after it; the history has it in order.
  std::string list = utf8FromCp437(words.takeList());
  if (!list.empty()) {
    stopIfTyped();
    link->say(list);
  }
  std::string refused = utf8FromCp437(words.waiting(answerAwaited));
  if (!refused.empty()) sayInTurn(refused, refused);
  // Queued behind the screen's words, the help is said once they have all been said.
  if (std::string said = utf8FromCp437(words.helpFor(help)); !said.empty()) link->say(said);
}

void DesktopSpeech::beeped() {
  std::string number = words.beeped(mirror.lines().empty());
  if (!number.empty()) link->say(number);
}

void DesktopSpeech::finish() {
  feed.finish();
  sayReports();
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

void DesktopSpeech::sayWindowText(const std::string& text) {
  sayInTurn(text, text);
}

// What the player asked for is said now; what it cut short stays in the history.
void DesktopSpeech::sayInstead(const std::string& text) {
  stopDue = false;
  link->cancel();
  link->say(text);
}

// Each announcement waits for the ones before it; a typed character goes before them all.
void DesktopSpeech::say(const Announcement& announcement) {
  std::string said = utf8FromCp437(words.spoken(announcement));
  switch (announcement.kind) {
    case Announcement::Kind::typed:
    case Announcement::Kind::erased:
      stopDue = false;
      link->sayAtOnce(said, announcement.kind == Announcement::Kind::typed && said.size() == 1);
      return;
    default:
      sayInTurn(utf8FromCp437(spokenText(announcement)), said);
  }
}

// The full text goes to the history, the words (none for a repeated line) to the queue;
// hit reports printed together are said as one message at the next settle.
void DesktopSpeech::sayInTurn(const std::string& full, const std::string& said) {
  stopIfTyped();
  history.add(full);
  if (said.empty()) return;
  if (!hitCity(full).empty()) {
    reports += (reports.empty() ? "" : ". ") + said;
    return;
  }
  sayReports();
  link->say(said);
}

void DesktopSpeech::sayReports() {
  if (!reports.empty()) link->say(std::exchange(reports, {}));
}
