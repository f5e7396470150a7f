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
  for (char c : text)
    if (c > ' ' && c <= '~') kept += c;
  return kept;
}
}  // namespace

FriendPanel::FriendPanel(std::string server, std::function<std::string()> clipboard)
    : serverText(std::move(server)), clipboard(std::move(clipboard)) {}

void FriendPanel::show() {
  open = true;
  editing = Field::none;
}

void FriendPanel::hide() {
  open = false;
  editing = Field::none;
}

FriendPanel::Request FriendPanel::press(SDL_Keycode code, uint16_t modifiers) {
  std::string* line = editing == Field::server ? &serverText
                      : editing == Field::code ? &codeText
                                               : nullptr;
  if (code == SDLK_v && (modifiers & KMOD_CTRL)) {
    if (clipboard) paste(clipboard());
    return Request::none;
  }
  switch (code) {
    case SDLK_ESCAPE:
      if (editing == Field::none)
        hide();
      else
        editing = Field::none;
      return Request::none;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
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
  if (editing == Field::server) {
    serverText = (serverText + typed).substr(0, longestEntry);
    return Request::none;
  }
  if (editing == Field::code) {
    codeText = (codeText + typed).substr(0, longestEntry);
    return Request::none;
  }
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

void FriendPanel::paste(const std::string& text) {
  // A paste outside both lines is a code or a link to join by.
  if (editing == Field::none) {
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

std::vector<std::string> FriendPanel::lines() const {
  const auto entry = [this](Field field, const std::string& text) {
    return editing == field ? text + "_" : text;
  };
  std::vector<std::string> shown{"Play a friend",
                                 "",
                                 "S  Server: " + entry(Field::server, serverText),
                                 "H  Host a war",
                                 "J  Join a war: " + entry(Field::code, codeText),
                                 "Esc  Close"};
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

PanelLayout layOutPanel(int outputWidth, int outputHeight, const std::vector<std::string>& lines) {
  PanelLayout layout;
  if (lines.empty() || outputWidth <= 0 || outputHeight <= 0) return layout;
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // A margin of a glyph all round; as large as a PC text row where it fits.
  const int columns = static_cast<int>(widest) + 2, rows = static_cast<int>(lines.size()) + 2;
  const int scale = std::max(1, std::min({outputHeight / 240, outputWidth / (glyphSize * columns),
                                          outputHeight / (glyphSize * rows)}));
  const int width = std::min(outputWidth, columns * glyphSize * scale);
  const int height = std::min(outputHeight, rows * glyphSize * scale);
  layout.box = {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
  const SDL_Rect& box = layout.box;
  layout.ink = {{box.x, box.y, box.w, scale},
                {box.x, box.y + box.h - scale, box.w, scale},
                {box.x, box.y, scale, box.h},
                {box.x + box.w - scale, box.y, scale, box.h}};
  for (size_t k = 0; k < lines.size(); ++k) {
    inkText(layout.ink, box.x + glyphSize * scale,
            box.y + (static_cast<int>(k) + 1) * glyphSize * scale, scale, lines[k]);
  }
  return layout;
}
