/*
 * Walks a growing list of texts by an index that each add parks one past the newest.
 */
#include "host/sdl/speech_history.h"

void SpeechHistory::add(const std::string& text) {
  texts.push_back(text);
  at = texts.size();
}

std::optional<std::string> SpeechHistory::previous() {
  if (texts.empty()) return std::nullopt;
  if (at > 0) --at;
  return texts[at];
}

std::optional<std::string> SpeechHistory::next() {
  if (texts.empty()) return std::nullopt;
  if (at + 1 < texts.size()) ++at;
  // With no previous() since the last add, at is still past the end.
  if (at == texts.size()) at = texts.size() - 1;
  return texts[at];
}
