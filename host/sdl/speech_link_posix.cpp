// Speech through speech-dispatcher, the speech service that screen readers use.
#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>

#include "host/common/error_lines.h"
#include "host/sdl/speech_link.h"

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

SpeechLink::~SpeechLink() = default;

// Text priority: each message waits for the one before it, none interrupts another.
void SpeechLink::say(const std::string& text) {
  spd_say(service->connection, SPD_TEXT, text.c_str());
}

void SpeechLink::sayCharacter(const std::string& character) {
  spd_char(service->connection, SPD_TEXT, character.c_str());
}

void SpeechLink::cancel() {
  spd_cancel(service->connection);
}
