/*
 * Speaks the game's text over one speech-dispatcher connection. Printed text goes both to the line
 * feed, which hands its announcements back to say(), and to the screen mirror, from which
 * repeatScreen() reads the whole screen again.
 */
#include "host/sdl/desktop_speech.h"

#include <speech-dispatcher/libspeechd.h>

#include <cstdio>
#include <cstdlib>

#include "host/common/cp437.h"

// Owns the connection and closes it once; a copy would close it a second time.
struct DesktopSpeech::Link {
  explicit Link(SPDConnection* c) : connection(c) {}
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  ~Link() { spd_close(connection); }
  SPDConnection* connection;
};

std::unique_ptr<DesktopSpeech> DesktopSpeech::open() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("skarnfeld", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!connection) {
    std::fprintf(stderr, "skarnfeld: --speech: no speech-dispatcher to speak through (%s)\n",
                 error ? error : "not running");
    // The library allocates the message and leaves it to the caller, so it is freed only after it
    // has been printed; freeing null does nothing.
    std::free(error);
    return nullptr;
  }
  return std::unique_ptr<DesktopSpeech>(new DesktopSpeech(std::make_unique<Link>(connection)));
}

DesktopSpeech::DesktopSpeech(std::unique_ptr<Link> l)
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
  spd_cancel(link->connection);
}

void DesktopSpeech::repeatScreen() {
  // Settling comes before the cancel, so that anything the feed still announces here is cut off
  // too and not heard ahead of the screen.
  feed.settle(false);
  std::string text;
  for (const std::string& line : mirror.lines()) text += line + "\n";
  spd_cancel(link->connection);
  if (!text.empty()) spd_say(link->connection, SPD_TEXT, utf8FromCp437(text).c_str());
}

// Speech-dispatcher takes UTF-8. Text priority: each message waits for the one before it, none
// interrupts another.
void DesktopSpeech::say(const Announcement& announcement) {
  std::string text = utf8FromCp437(spokenText(announcement));
  // The size is in UTF-8 bytes, so only an ASCII character is spoken as a single character; a
  // typed é has two bytes and goes out as text.
  if (announcement.kind == Announcement::Kind::typed && text.size() == 1)
    spd_char(link->connection, SPD_TEXT, text.c_str());
  else
    spd_say(link->connection, SPD_TEXT, text.c_str());
}
