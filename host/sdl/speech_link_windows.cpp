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

// Stops the voice's current message only: skipped to its end, the next one begins.
void skipCurrent(ISpVoice* voice) {
  ULONG skipped = 0;
  voice->Skip(L"SENTENCE", 1 << 30, &skipped);
}

ISpVoice* makeVoice(HRESULT& made) {
  ISpVoice* voice = nullptr;
  made = CoCreateInstance(__uuidof(SpVoice), nullptr, CLSCTX_ALL, __uuidof(ISpVoice),
                          reinterpret_cast<void**>(&voice));
  return SUCCEEDED(made) ? voice : nullptr;
}

}  // namespace

// Two voices: the game's text queued on one, and the typed keys' echo on an alert voice,
// which SAPI lets interrupt the other at once.
struct SpeechLink::Service {
  Service(ISpVoice* v, ISpVoice* e, bool initialised)
      : voice(v), echo(e), comInitialised(initialised) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  ~Service() {
    for (ISpVoice* each : {voice, echo}) {
      each->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
      each->Release();
    }
    if (comInitialised) CoUninitialize();
  }
  ISpVoice* voice;
  ISpVoice* echo;
  bool comInitialised;
};

std::unique_ptr<SpeechLink> SpeechLink::open() {
  // SDL may have started COM on this thread already, in this or another model; either serves.
  HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool initialised = SUCCEEDED(started);
  HRESULT made = S_OK;
  ISpVoice* voice = makeVoice(made);
  ISpVoice* echo = voice ? makeVoice(made) : nullptr;
  if (!echo) {
    std::fprintf(stderr, "skarnfeld: --speech: no SAPI voice to speak through (error 0x%08lx)\n",
                 static_cast<unsigned long>(made));
    if (voice) voice->Release();
    if (initialised) CoUninitialize();
    return nullptr;
  }
  echo->SetPriority(SPVPRI_ALERT);
  return std::unique_ptr<SpeechLink>(
      new SpeechLink(std::make_unique<Service>(voice, echo, initialised)));
}

SpeechLink::SpeechLink(std::unique_ptr<Service> s) : service(std::move(s)) {}

SpeechLink::~SpeechLink() = default;

void SpeechLink::say(const std::string& text) {
  service->voice->Speak(wideFromUtf8(text).c_str(), queued, nullptr);
}

// A lone sign ("?", ".") is said by its name, as a screen reader says a typed key. The
// message it cuts is skipped; the one after it waits until the echo has been said.
void SpeechLink::sayAtOnce(const std::string& text, bool character) {
  skipCurrent(service->voice);
  service->echo->Speak(wideFromUtf8(text).c_str(), character ? queued | SPF_NLP_SPEAK_PUNC : queued,
                       nullptr);
}

void SpeechLink::stop() {
  skipCurrent(service->voice);
}

void SpeechLink::cancel() {
  for (ISpVoice* each : {service->voice, service->echo})
    each->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}
