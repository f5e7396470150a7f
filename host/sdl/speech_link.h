#pragma once
// The desktop's speech service that DesktopSpeech talks through: speech-dispatcher on
// POSIX (speech_link_posix.cpp), SAPI's voice on Windows (speech_link_windows.cpp). Both
// speak asynchronously, each message whole after the one before, and stop on request.
#include <memory>
#include <string>

class SpeechLink {
 public:
  // Connects to the speech service; without one, writes one line saying so to standard
  // error and returns nothing.
  static std::unique_ptr<SpeechLink> open();
  ~SpeechLink();
  SpeechLink(const SpeechLink&) = delete;
  SpeechLink& operator=(const SpeechLink&) = delete;

  // Queues UTF-8 text to be said after everything before it.
  void say(const std::string& text);
  // Says a typed key's echo now: what is being said stops, what waits follows. With
  // `character` one character, said by its name where it is a sign.
  void sayAtOnce(const std::string& text, bool character);
  // Stops what is being said; what waits follows.
  void stop();
  // Stops what is being said and drops what waits.
  void cancel();

 private:
  struct Service;  // the connection to the system's speech
  explicit SpeechLink(std::unique_ptr<Service> service);
  std::unique_ptr<Service> service;
};
