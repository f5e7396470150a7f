#pragma once
// The window's "Play a friend" panel (F2): the server, host a war, join one by a code or a
// link. Drawn by the window over the dimmed picture, never on the PC's page; it reads the
// keys and the clicks while it is open and the game sees none of them.
#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_rect.h>

#include <functional>
#include <string>
#include <vector>

class FriendPanel {
 public:
  // What the player asked for with a key.
  enum class Request { none, host, join };
  // The line the keys type into; none: the keys choose.
  enum class Field { none, server, code };

  // `server` as remembered; `clipboard` gives the desktop's clipboard for Ctrl+V.
  FriendPanel(std::string server, std::function<std::string()> clipboard);

  bool shown() const { return open; }
  void show();
  void hide();

  // A key pressed while the panel is shown: Esc leaves the line typed into, or closes the
  // panel; Enter ends the server's line or joins; Backspace erases; Ctrl+V pastes.
  Request press(SDL_Keycode code, uint16_t modifiers);
  // Text typed while the panel is shown: into the line, or H, J and S choosing.
  Request type(const std::string& text);
  // A click on line `line` of lines() (-1: beside them): the server's line and Join's
  // are typed into as S and J do (Join's, once typed in, joins), Host hosts, Esc closes.
  Request click(int line);

  const std::string& server() const { return serverText; }
  const std::string& code() const { return codeText; }
  Field field() const { return editing; }

  // What the panel says under its choices: where things stand, or why a choice failed.
  void say(const std::string& text) { status = text; }
  // The room made or joined, and its link for the friend.
  void showRoom(const std::string& room, const std::string& link);

  // The panel's lines as drawn, the line typed into with a cursor.
  std::vector<std::string> lines() const;
  // What to say of the panel since the last call, a line a line: all of it once shown,
  // then the line a key or a click begins to type into, and where things stand as it
  // changes; empty while nothing new is to be said.
  std::string takeNews();

 private:
  void paste(const std::string& text);
  // The lines under the choices: where things stand, the room and its link.
  std::vector<std::string> standing() const;
  std::string fieldLine(Field field) const;

  std::string serverText, codeText, status, roomCode, roomLinkText;
  std::function<std::string()> clipboard;
  Field editing = Field::none;
  bool open = false;
  bool toldAll = false;                // the whole panel was said since it was shown
  Field toldField = Field::none;       // the line typed into when last said
  std::vector<std::string> toldLines;  // where things stood when last said
};

// The panel's black box with a light grey frame in the middle of the output, and its text.
struct PanelLayout {
  SDL_Rect box{};             // empty: no panel
  std::vector<SDL_Rect> ink;  // the frame and the text's lit pixels
};
PanelLayout layOutPanel(int outputWidth, int outputHeight, const std::vector<std::string>& lines);
// The index of the line at the output's point (x, y) in that layout, -1 for none.
int panelLineAt(int outputWidth, int outputHeight, const std::vector<std::string>& lines, int x,
                int y);
