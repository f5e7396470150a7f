#pragma once
// Every announcement the window has spoken or queued, and a place in them that the
// history keys walk: back from the newest, and forward again to it.
#include <optional>
#include <string>
#include <vector>

class SpeechHistory {
 public:
  // A new announcement: the walk starts again from the newest.
  void add(const std::string& text);
  // The announcement before the one said last by the walk (at first, the newest); the
  // oldest again at the start. Nothing while the history is empty.
  std::optional<std::string> previous();
  // The announcement after the one said last by the walk; the newest again at the end.
  std::optional<std::string> next();

 private:
  std::vector<std::string> texts;
  size_t at = 0;  // the announcement said last by the walk; texts.size(): none since the newest
};
