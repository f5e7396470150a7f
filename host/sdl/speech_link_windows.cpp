// Speech through SAPI, Windows's own speech API: the default voice of the system, spoken
// asynchronously so the game never waits for it.
#include <windows.h>
// After windows.h, which it needs.
#include <sapi.h>

#include <cstdio>
#include <string>

#include "host/sdl/speech_link.h"
#include "host/sdl/wide_text_windows.h"

namespace {

// The game's text is never SAPI's XML, even where it holds a "<".
constexpr DWORD queued = SPF_ASYNC | SPF_IS_NOT_XML;

}  // namespace

struct SpeechLink::Service {
  Service(ISpVoice* v, bool initialised) : voice(v), comInitialised(initialised) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service() {
    voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
    voice->Release();
    if (comInitialised) CoUninitialize();
  }
  ISpVoice* voice;
  bool comInitialised;
};

std::unique_ptr<SpeechLink> SpeechLink::open() {
  // SDL may have started COM on this thread already, in this or another model; either serves.
  HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool initialised = SUCCEEDED(started);
  ISpVoice* voice = nullptr;
  HRESULT made = CoCreateInstance(__uuidof(SpVoice), nullptr, CLSCTX_ALL, __uuidof(ISpVoice),
                                  reinterpret_cast<void**>(&voice));
  if (FAILED(made) || !voice) {
    std::fprintf(stderr, "skarnfeld: --speech: no SAPI voice to speak through (error 0x%08lx)\n",
                 static_cast<unsigned long>(made));
    if (initialised) CoUninitialize();
    return nullptr;
  }
  return std::unique_ptr<SpeechLink>(new SpeechLink(std::make_unique<Service>(voice, initialised)));
}

SpeechLink::SpeechLink(std::unique_ptr<Service> s) : service(std::move(s)) {}

SpeechLink::~SpeechLink() = default;

void SpeechLink::say(const std::string& text) {
  service->voice->Speak(wideFromUtf8(text).c_str(), queued, nullptr);
}

// A lone sign ("?", ".") is said by its name, as a screen reader says a typed key.
void SpeechLink::sayCharacter(const std::string& character) {
  service->voice->Speak(wideFromUtf8(character).c_str(), queued | SPF_NLP_SPEAK_PUNC, nullptr);
}

void SpeechLink::cancel() {
  service->voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}
