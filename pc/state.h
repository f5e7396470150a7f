#pragma once
// The state of the modelled PC that the device services work on. Hosts read it to
// present the visible page; game code never touches it directly.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/link.h"

namespace pc {

struct ModeInfo {
  int mode;
  int width, height;
  int colours;        // number of colour indices
  int columns, rows;  // text grid
  int cellWidth, cellHeight;
  int aspect256;  // circle aspect times 256
  int pages;
  int defaultForeground;
};

// The mode table entry of a mode number, or nullptr when the mode does not exist.
const ModeInfo* findMode(int mode);

struct TextCursor {
  int row = 1, column = 1;
};

struct DisplayState {
  const ModeInfo* mode = nullptr;           // no graphics mode until the first setScreenMode
  std::vector<std::vector<uint8_t>> pages;  // indexed pixels, width * height each
  std::vector<TextCursor> cursors;          // one text cursor per page
  int activePage = 0, visiblePage = 0;
  int foreground = 15;
  int background = 0;  // the displayed colour of index 0, in the mode's own numbering
  int windowTop = 1, windowBottom = 24;
  double graphicsX = 0, graphicsY = 0;
  uint64_t version = 0;  // grows with every change of any page, palette or page switch
};

DisplayState& displayState();

// 0xRRGGBB of a colour index as the visible page shows it (background rule included).
uint32_t displayedColour(int index);
// 0xRRGGBB of the standard 16-colour PC palette.
uint32_t standardColour(int index);

struct KeyboardState {
  std::deque<std::string> buffer;  // the type-ahead buffer
  uint64_t presses = 0;            // every key press, shift keys included
};
KeyboardState& keyboardState();

struct MouseState {
  int x = 0, y = 0;  // pointer in pixels of the current mode
  bool left = false, right = false, middle = false;
  int leftReleases = 0;
  int lastReleaseX = 0, lastReleaseY = 0;
  bool pointerShown = false;
};
MouseState& mouseState();

// Input from the host. Keys beyond the buffer's capacity are dropped, as on a PC.
constexpr size_t typeAheadCapacity = 64;
void deliverKey(const std::string& key);
void deliverShiftPress();
void deliverMouseMove(int x, int y);
void deliverMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle

// The link (pc/link.h), from the host: the seat this machine plays (0 for none), the
// room's code, a game message that arrived, and where the other player stands, with the
// seconds of the grace period left while away.
void setLinkSeat(int seat);
void setLinkRoom(const std::string& code);
void deliverLinkMessage(const std::string& json);
void deliverLinkPresence(LinkPresence presence, double graceLeft);

// Resets every part of the PC state (used by tests between runs).
void resetPcState();

}  // namespace pc
