#pragma once
// Turns the text the game prints into announcements for speech and screen readers:
// each line once, when it ends, in the order printed; the question a typed line answers
// when the program starts waiting for it; each typed or erased character; and a long
// list printed at once (a column layout of many lines) as one list, not repeated while
// the same list is redrawn in the same screen mode. Pictures say nothing.
#include <functional>
#include <string>
#include <vector>

#include "host/common/announcement.h"

class LineFeed {
 public:
  using Sink = std::function<void(const Announcement&)>;
  explicit LineFeed(Sink sink);

  // From Host::textPrinted and Host::lineEdited.
  void printed(int row, int column, const std::string& text, bool endLine);
  void edited(char character, bool erased);
  // The host is called between prints (a frame, a poll, a wait): what was printed so
  // far is passed on. With `waitingForInput` an unfinished line is passed on as a prompt.
  void settle(bool waitingForInput);
  // The program ended: everything still held is passed on.
  void finish();

  // Fewest entries of a column layout that make a list.
  static constexpr int listMinimum = 8;

 private:
  struct Line {
    int row = 0, column = 0;
    std::string text;
  };
  bool continuesOpenLine(int row, int column) const;
  void eraseLastCell();
  void closeOpenLine();
  void noteScreenMode();
  static std::vector<size_t> listsAmong(const std::vector<Line>& lines);
  static std::vector<std::string> listItems(const std::vector<Line>& headings,
                                            const std::vector<Line>& entries);
  void releaseHeld();
  void announce(Announcement::Kind kind, std::vector<std::string> lines);

  Sink sink;
  bool open = false;  // a line has been started and not ended
  Line openLine;
  int nextRow = 0, nextColumn = 0;  // where the open line's next character goes
  bool typing = false;              // keys have been typed into the open line
  std::string promptText;           // what of the open line was announced as a prompt
  std::vector<Line> held;           // ended lines not yet passed on
  int mode = 0;                     // the screen mode of the last print
  std::vector<std::string> lastList;
};
