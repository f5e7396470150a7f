#include "host/common/line_feed.h"

#include <algorithm>
#include <climits>

#include "pc/screen.h"
#include "pc/state.h"

namespace {

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int textColumns() {
  const pc::DisplayState& display = pc::displayState();
  return display.mode ? display.mode->columns : 80;
}

// Whether a line at `row`, `column` continues a column layout started at row `top` after `before`:
// the next row of the same column, or the top row of a column further right.
bool followsInLayout(int top, int beforeRow, int beforeColumn, int row, int column) {
  return (row == beforeRow + 1 && column == beforeColumn) || (row == top && column > beforeColumn);
}

}  // namespace

// For each line, the index of the first line of the list it belongs to; lines.size()
// for a line in no list. A list is a column layout of at least listMinimum entries;
// the lines printed just before it on the row above are its headings.
std::vector<size_t> LineFeed::listsAmong(const std::vector<Line>& lines) {
  const size_t count = lines.size();
  std::vector<size_t> listOf(count, count);
  for (size_t start = 0; start < count;) {
    size_t end = start + 1;
    while (end < count && followsInLayout(lines[start].row, lines[end - 1].row,
                                          lines[end - 1].column, lines[end].row, lines[end].column))
      ++end;
    auto entries = std::count_if(lines.begin() + start, lines.begin() + end,
                                 [](const Line& l) { return !l.text.empty(); });
    if (entries >= listMinimum) {
      for (size_t i = start; i < end; ++i) listOf[i] = start;
      for (size_t i = start;
           i > 0 && listOf[i - 1] == count && lines[i - 1].row == lines[start].row - 1; --i)
        listOf[i - 1] = start;
    }
    start = end;
  }
  return listOf;
}

// The texts of a list column by column, each heading before the rightmost column that
// starts at or left of it (headings left of every column go first).
std::vector<std::string> LineFeed::listItems(const std::vector<Line>& headings,
                                             const std::vector<Line>& entries) {
  std::vector<std::string> items;
  for (size_t e = 0; e < entries.size(); ++e) {
    if (e == 0 || entries[e].column != entries[e - 1].column) {
      int nextColumn = INT_MAX;
      for (size_t k = e + 1; k < entries.size() && nextColumn == INT_MAX; ++k)
        if (entries[k].column != entries[e].column) nextColumn = entries[k].column;
      for (const Line& heading : headings) {
        bool belongs =
            (e == 0 || heading.column >= entries[e].column) && heading.column < nextColumn;
        if (belongs && !heading.text.empty()) items.push_back(heading.text);
      }
    }
    if (!entries[e].text.empty()) items.push_back(entries[e].text);
  }
  return items;
}

LineFeed::LineFeed(Sink sinkFunction) : sink(std::move(sinkFunction)) {}

bool LineFeed::continuesOpenLine(int row, int column) const {
  if (!open) return false;
  if (row == nextRow && column == nextColumn) return true;
  // Backspace steps back within the line, on any row it has wrapped to, and prints over it.
  const int at = (row - openLine.row) * textColumns() + column - openLine.column;
  return at >= 0 && at <= static_cast<int>(openLine.text.size());
}

// Backspace blanks the cell before the next one, which the next character takes.
void LineFeed::eraseLastCell() {
  if (--nextColumn < 1) {
    nextColumn = textColumns();
    --nextRow;
  }
  const int at = (nextRow - openLine.row) * textColumns() + nextColumn - openLine.column;
  if (at >= 0 && at < static_cast<int>(openLine.text.size())) openLine.text[at] = ' ';
}

// A list counts as new again in another screen mode.
void LineFeed::noteScreenMode() {
  if (pc::currentScreenMode() == mode) return;
  releaseHeld();
  mode = pc::currentScreenMode();
  lastList.clear();
}

void LineFeed::printed(int row, int column, const std::string& shownText, bool endLine) {
  noteScreenMode();
  // Control codes show as symbols or nothing (the empty names of the Top 10): blanks here.
  std::string text = shownText;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  if (!continuesOpenLine(row, column)) {
    closeOpenLine();
    open = true;
    typing = false;
    promptText.clear();
    openLine = Line{row, column, ""};
  }
  const int columns = textColumns();
  size_t offset = static_cast<size_t>((row - openLine.row) * columns + column - openLine.column);
  if (openLine.text.size() < offset) openLine.text.resize(offset, ' ');
  openLine.text.replace(offset, std::min(text.size(), openLine.text.size() - offset), text);
  nextRow = row;
  nextColumn = column + static_cast<int>(text.size());
  while (nextColumn > columns) {
    nextColumn -= columns;
    ++nextRow;
  }
  if (endLine) {
    held.push_back(Line{openLine.row, openLine.column, trimmed(openLine.text)});
    open = false;
  }
}

void LineFeed::edited(char character, bool erased) {
  settle(true);
  typing = open;  // the question was asked; what follows is the answer
  if (erased && open) eraseLastCell();
  announce(erased ? Announcement::Kind::erased : Announcement::Kind::typed,
           {std::string(1, character)});
}

void LineFeed::settle(bool waitingForInput) {
  releaseHeld();
  noteScreenMode();
  if (!waitingForInput || !open || typing || !promptText.empty()) return;
  promptText = trimmed(openLine.text);
  if (!promptText.empty()) announce(Announcement::Kind::prompt, {promptText});
}

void LineFeed::finish() {
  closeOpenLine();
  releaseHeld();
}

// A line left unfinished when printing goes on elsewhere was still printed: it counts
// as a line then, unless all of it was announced as a prompt.
void LineFeed::closeOpenLine() {
  if (!open) return;
  open = false;
  std::string text = trimmed(openLine.text);
  if (text.empty() || text == promptText) return;
  held.push_back(Line{openLine.row, openLine.column, text});
}

void LineFeed::releaseHeld() {
  if (held.empty()) return;
  const std::vector<size_t> listOf = listsAmong(held);
  const size_t count = held.size();
  for (size_t i = 0; i < count; ++i) {
    if (listOf[i] == count) {
      if (!held[i].text.empty()) announce(Announcement::Kind::line, {held[i].text});
      continue;
    }
    if (i > 0 && listOf[i - 1] == listOf[i]) continue;  // announced with its first line
    const size_t first = listOf[i];
    std::vector<Line> headings, entries;
    for (size_t j = i; j < count && listOf[j] == first; ++j)
      (j < first ? headings : entries).push_back(held[j]);
    std::vector<std::string> items = listItems(headings, entries);
    if (items == lastList) continue;
    lastList = items;
    announce(Announcement::Kind::list, std::move(items));
  }
  held.clear();
}

void LineFeed::announce(Announcement::Kind kind, std::vector<std::string> lines) {
  sink(Announcement{kind, std::move(lines)});
}
