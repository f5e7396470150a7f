/*
 * Keeps the state of a panel for starting or joining a war and works out its text, its spoken news
 * and its drawing. Keys, typed text, clicks and pastes change the two editable lines, and a
 * Request tells the caller when to host or join; nothing here opens a connection. The numbers in
 * click() follow the order of lines(), and hit testing and drawing share panelBox(), so a click
 * lands on the line that is seen.
 */
#include "host/sdl/friend_panel.h"

#include <algorithm>
#include <utility>

#include "host/sdl/help_line.h"

namespace {
constexpr int glyphSize = 8;
// The longest text a line takes: a server's address or a link.
constexpr size_t longestEntry = 120;

// The printable ASCII of `text` but blanks: addresses, codes and links are made of nothing
// else, and a pasted line often ends in a blank or a line break.
std::string printable(const std::string& text) {
  std::string kept;
  // The bytes of a non-ASCII letter fail this test whether char is signed or not, so "a b" and a
  // line break leave "ab".
  for (char c : text)
    if (c > ' ' && c <= '~') kept += c;
  return kept;
}

// The panel's box in the middle of the output and its glyphs' magnification.
struct PanelBox {
  SDL_Rect box{};  // empty: no panel
  int scale = 1;
};

PanelBox panelBox(int outputWidth, int outputHeight, const std::vector<std::string>& lines) {
  PanelBox placed;
  if (lines.empty() || outputWidth <= 0 || outputHeight <= 0) return placed;
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // A margin of a glyph all round; as large as a PC text row where it fits.
  const int columns = static_cast<int>(widest) + 2, rows = static_cast<int>(lines.size()) + 2;
  // The tightest of three limits wins, but never less than 1. At 1280x960 with 8 lines of up to 40
  // characters there are 42 columns and 10 rows: 960/240 = 4, 1280/336 = 3 and 960/80 = 12 give
  // scale 3, and a box of 1008x240 at (136, 360).
  placed.scale = std::max(1, std::min({outputHeight / 240, outputWidth / (glyphSize * columns),
                                       outputHeight / (glyphSize * rows)}));
  // At scale 1 the text may still be larger than the output; the box is then cut to the output's
  // size and its corner never goes negative.
  const int width = std::min(outputWidth, columns * glyphSize * placed.scale);
  const int height = std::min(outputHeight, rows * glyphSize * placed.scale);
  placed.box = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
  return placed;
}

}  // namespace

FriendPanel::FriendPanel(std::string server, std::function<std::string()> clipboard)
    : serverText(std::move(server)), clipboard(std::move(clipboard)) {}

// The server and code texts stay from the last time; clearing toldAll makes takeNews() say the
// whole panel again.
void FriendPanel::show() {
  open = true;
  editing = Field::none;
  toldAll = false;
}

void FriendPanel::hide() {
  open = false;
  editing = Field::none;
}

// Handles the keys that are not text. Letters give no request here: they act through type().
FriendPanel::Request FriendPanel::press(SDL_Keycode code, uint16_t modifiers) {
  std::string* line = editing == Field::server ? &serverText
                      : editing == Field::code ? &codeText
                                               : nullptr;
  // Comes before the switch so that it works in either field and outside both. The clipboard
  // function may be unset, and then nothing is pasted.
  if (code == SDLK_v && (modifiers & KMOD_CTRL)) {
    if (clipboard) paste(clipboard());
    return Request::none;
  }
  switch (code) {
    case SDLK_ESCAPE:
      // The first Escape only leaves the line being edited; the next one closes the panel.
      if (editing == Field::none)
        hide();
      else
        editing = Field::none;
      return Request::none;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Only a code that is not empty makes a request; otherwise Enter just ends the editing.
      if (editing == Field::code && !codeText.empty()) {
        editing = Field::none;
        return Request::join;
      }
      editing = Field::none;
      return Request::none;
    case SDLK_BACKSPACE:
      if (line && !line->empty()) line->pop_back();
      return Request::none;
    default:
      return Request::none;
  }
}

FriendPanel::Request FriendPanel::type(const std::string& text) {
  const std::string typed = printable(text);
  // The fields come before the shortcuts, so an "h" inside a code is a letter and does not start
  // hosting. Past 120 characters the end of the new text is dropped.
  if (editing == Field::server) {
    serverText = (serverText + typed).substr(0, longestEntry);
    return Request::none;
  }
  if (editing == Field::code) {
    codeText = (codeText + typed).substr(0, longestEntry);
    return Request::none;
  }
  // A shortcut must come alone. This also guards typed[0], as a typed blank leaves nothing after
  // printable().
  if (typed.size() != 1) return Request::none;
  switch (typed[0]) {
    case 'h':
    case 'H':
      return Request::host;
    case 'j':
    case 'J':
      editing = Field::code;
      return Request::none;
    case 's':
    case 'S':
      editing = Field::server;
      return Request::none;
    default:
      return Request::none;
  }
}

// Takes a line's index as panelLineAt() gives it; -1, the title and the lines below the choices do
// nothing.
FriendPanel::Request FriendPanel::click(int line) {
  // The choices' lines, as lines() draws them.
  switch (line) {
    case 2:
      editing = Field::server;
      return Request::none;
    case 3:
      editing = Field::none;
      return Request::host;
    case 4:
      // The first click opens the code line for typing, and a click on it while it is open and
      // filled joins.
      if (editing == Field::code && !codeText.empty()) {
        editing = Field::none;
        return Request::join;
      }
      editing = Field::code;
      return Request::none;
    case 5:
      hide();
      return Request::none;
    default:
      return Request::none;
  }
}

void FriendPanel::paste(const std::string& text) {
  // A paste outside both lines is a code or a link to join by.
  if (editing == Field::none) {
    // The old code is replaced only here: with "AB" left over, pasting "CD" gives "CD", but pasted
    // while the line is edited it gives "ABCD".
    editing = Field::code;
    codeText.clear();
  }
  std::string& line = editing == Field::server ? serverText : codeText;
  line = (line + printable(text)).substr(0, longestEntry);
}

void FriendPanel::showRoom(const std::string& room, const std::string& link) {
  roomCode = room;
  roomLinkText = link;
}

std::string FriendPanel::fieldLine(Field field) const {
  const std::string& text = field == Field::server ? serverText : codeText;
  return (field == Field::server ? "S  Server: " : "J  Join a war: ") +
         (editing == field ? text + "_" : text);
}

// The lines that depend on how the connection stands, each group led by a blank line as a spacer.
// takeNews() compares these from call to call.
std::vector<std::string> FriendPanel::standing() const {
  std::vector<std::string> shown;
  if (!status.empty()) {
    shown.push_back("");
    shown.push_back(status);
  }
  if (!roomCode.empty()) {
    shown.push_back("");
    shown.push_back("Room " + roomCode);
    shown.push_back(roomLinkText);
  }
  return shown;
}

std::vector<std::string> FriendPanel::lines() const {
  std::vector<std::string> shown{"Play a friend",          "",
                                 fieldLine(Field::server), "H  Host a war",
                                 fieldLine(Field::code),   "Esc  Close"};
  // Added after the fixed lines, so that the choices keep the indices 2 to 5 that click() expects.
  for (std::string& line : standing()) shown.push_back(std::move(line));
  return shown;
}

// Gives the text to speak since the last call, empty when there is none. The first call after
// show() gives the whole panel, later ones only what has changed, so each call uses up its news.
std::string FriendPanel::takeNews() {
  std::vector<std::string> said;
  const std::vector<std::string> now = standing();
  if (!open) {
    toldAll = false;
  } else if (!toldAll) {
    said = lines();
  } else {
    // Reports moving to another field, not the characters typed into it.
    if (editing != toldField && editing != Field::none) said.push_back(fieldLine(editing));
    // A line already said is not said again.
    for (const std::string& line : now)
      if (std::find(toldLines.begin(), toldLines.end(), line) == toldLines.end())
        said.push_back(line);
  }
  // Saved after the comparison above. Only the last call's lines are kept, so a status that goes
  // away and later returns is said again.
  toldAll = open;
  toldField = editing;
  toldLines = now;
  std::string text;
  for (const std::string& line : said) {
    // The cursor is drawn, not said.
    const std::string shown =
        !line.empty() && line.back() == '_' ? line.substr(0, line.size() - 1) : line;
    if (shown.empty()) continue;
    text += (text.empty() ? "" : "\n") + shown;
  }
  return text;
}

int panelLineAt(int outputWidth, int outputHeight, const std::vector<std::string>& lines, int x,
                int y) {
  const PanelBox placed = panelBox(outputWidth, outputHeight, lines);
  const SDL_Rect& box = placed.box;
  // With no panel the box has no width, so every point falls outside. The lower edge needs no
  // test, as rows past the last line fail the range check below.
  if (x < box.x || x >= box.x + box.w || y < box.y) return -1;
  // Taking 1 away skips the margin row: with the box at y 360 and scale 3 a row is 24 pixels, so y
  // 410 gives 50/24 - 1 = 1.
  const int line = (y - box.y) / (glyphSize * placed.scale) - 1;
  return line >= 0 && line < static_cast<int>(lines.size()) ? line : -1;
}

PanelLayout layOutPanel(int outputWidth, int outputHeight, const std::vector<std::string>& lines) {
  PanelLayout layout;
  const PanelBox placed = panelBox(outputWidth, outputHeight, lines);
  if (placed.box.w <= 0) return layout;
  const int scale = placed.scale;
  layout.box = placed.box;
  const SDL_Rect& box = layout.box;
  // The frame: four strips along the inner edges of the box, each one magnified pixel thick.
  layout.ink = {{box.x, box.y, box.w, scale},
                {box.x, box.y + box.h - scale, box.w, scale},
                {box.x, box.y, scale, box.h},
                {box.x + box.w - scale, box.y, scale, box.h}};
  for (size_t k = 0; k < lines.size(); ++k) {
    // Starts one glyph in from the left and one row down, the same margin that panelLineAt() takes
    // off.
    inkText(layout.ink, box.x + glyphSize * scale,
            box.y + (static_cast<int>(k) + 1) * glyphSize * scale, scale, lines[k]);
  }
  return layout;
}
