/*
 * Turns one announcement into text in two forms, a tagged one for the speech file and a bare one
 * for a voice. Both take the first entry as the text, or an empty text when there is none, and
 * both name a blank through the same helper; only lists use all their entries.
 */
#include "host/common/announcement.h"

namespace {

std::string characterName(const std::string& text) {
  return text == " " ? "space" : text;
}

const char* kindName(Announcement::Kind kind) {
  switch (kind) {
    case Announcement::Kind::line:
      return "line";
    case Announcement::Kind::prompt:
      return "prompt";
    case Announcement::Kind::list:
      return "list";
    case Announcement::Kind::typed:
      return "typed";
    case Announcement::Kind::erased:
      return "erased";
  }
  return "";
}

std::string joined(const std::vector<std::string>& lines, const std::string& before,
                   const std::string& after) {
  std::string text;
  for (const std::string& line : lines) text += before + line + after;
  return text;
}

}  // namespace

std::string speechFileText(const Announcement& announcement) {
  std::string kind = kindName(announcement.kind);
  // A list of A and B gives "list 2", then "  A" and "  B", each ended by a line feed.
  if (announcement.kind == Announcement::Kind::list)
    return kind + " " + std::to_string(announcement.lines.size()) + "\n" +
           joined(announcement.lines, "  ", "\n");
  std::string text = announcement.lines.empty() ? "" : announcement.lines.front();
  // Only single keys have a blank spelled out; a printed line or prompt of one blank stays as it
  // is.
  bool isKey = announcement.kind == Announcement::Kind::typed ||
               announcement.kind == Announcement::Kind::erased;
  return kind + " " + (isKey ? characterName(text) : text) + "\n";
}

std::string spokenText(const Announcement& announcement) {
  std::string text = announcement.lines.empty() ? "" : announcement.lines.front();
  switch (announcement.kind) {
    case Announcement::Kind::typed:
      return characterName(text);
    case Announcement::Kind::erased:
      return "erased " + characterName(text);
    case Announcement::Kind::list: {
      std::string all = joined(announcement.lines, "", "\n");
      // Drops the line feed after the last entry; an empty list has none, and pop_back needs a
      // non-empty string.
      if (!all.empty()) all.pop_back();
      return all;
    }
    default:
      return text;
  }
}
