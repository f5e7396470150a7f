// Speech through speech-dispatcher, the speech service that screen readers use.
#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>

#include "host/common/error_lines.h"
#include "host/sdl/speech_link.h"

// Sends the game's text to speech-dispatcher over one connection, which Service owns and closes
// when the SpeechLink goes. open hands out an object only once connected, so the speaking and
// cancelling calls use the connection unchecked.
struct SpeechLink::Service {
  explicit Service(SPDConnection* c) : connection(c) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service() { spd_close(connection); }
  SPDConnection* connection;
};

std::unique_ptr<SpeechLink> SpeechLink::open() {
  char* error = nullptr;
  SPDConnection* connection =
      spd_open2("skarnfeld", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
  if (!connection) {
    writeErrorLine(std::string("skarnfeld: --speech: no speech-dispatcher to speak through (") +
                   (error ? error : "not running") + ")");
    std::free(error);
    return nullptr;
  }
  return std::unique_ptr<SpeechLink>(new SpeechLink(std::make_unique<Service>(connection)));
}

SpeechLink::SpeechLink(std::unique_ptr<Service> s) : service(std::move(s)) {}

// Defaulted here because unique_ptr can delete Service only where its definition is complete.
SpeechLink::~SpeechLink() = default;

// Message priority: each message waits for the ones before it and is said whole (at text
// priority each would cancel the one before, and only the last of a burst be heard).
void SpeechLink::say(const std::string& text) {
  spd_say(service->connection, SPD_MESSAGE, text.c_str());
}

// Important priority cuts the message being said and holds back those waiting until the
// echo has been said.
void SpeechLink::sayAtOnce(const std::string& text, bool character) {
  if (character)
    spd_char(service->connection, SPD_IMPORTANT, text.c_str());
  else
    spd_say(service->connection, SPD_IMPORTANT, text.c_str());
}

void SpeechLink::stop() {
  spd_stop(service->connection);
}

void SpeechLink::cancel() {
  spd_cancel(service->connection);
}
