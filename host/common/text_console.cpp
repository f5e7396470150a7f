/*
 * Keeps printed text as at most 25 rows of 80 characters and raises a change count on each write
 * or clear.
 */
#include "host/common/text_console.h"

namespace {

constexpr size_t consoleColumns = 80;
constexpr size_t consoleRows = 25;

}  // namespace

void TextConsole::write(const std::string& text) {
  for (char c : text) {
    if (c != '\n' && rows.back().size() < consoleColumns) {
      rows.back() += c;
      continue;
    }
    // A newline right after 80 characters opens one row, not two, since wrapping waits for the
    // 81st.
    rows.emplace_back();
    if (c != '\n') rows.back() += c;
  }
  // The rows scrolled off the top are gone, as on the screen.
  while (rows.size() > consoleRows) rows.erase(rows.begin());
  ++changes;
}

std::string TextConsole::text() const {
  std::string result;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string row = rows[i];
    row.erase(row.find_last_not_of(' ') + 1);
    if (i > 0) result += '\n';
    result += row;
  }
  return result;
}

void TextConsole::clear() {
  // One empty row stays, because write() appends to rows.back().
  rows.assign(1, std::string());
  ++changes;
}
