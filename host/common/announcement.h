#pragma once
// What the line feed passes on to speech and screen readers, and its written forms.
#include <string>
#include <vector>

struct Announcement {
  enum class Kind {
    line,    // a printed line, when it ends
    prompt,  // the unfinished line the program waits at (a question before its answer)
    list,    // a long list printed at once: `lines` holds its entries, headings first
    typed,   // a character added to a line being typed
    erased,  // a character removed from it by Backspace
  };
  Kind kind = Kind::line;
  std::vector<std::string> lines;  // one text, except in a list
  bool operator==(const Announcement&) const = default;
};

// The announcement as a line of speech.txt (a list: its entries on the lines after it,
// indented by two blanks), ending in a line feed.
std::string speechFileText(const Announcement& announcement);

// What a voice says: a typed blank as "space", an erased character after "erased", a
// list's entries one a line.
std::string spokenText(const Announcement& announcement);
