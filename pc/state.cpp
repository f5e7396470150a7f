/*
 * Holds the single display, keyboard and mouse state that the services share, and turns colour
 * indices into 0xRRGGBB values. The deliver functions record input here; the services later take
 * keys from the buffer and compare the press and release counts to notice news. resetPcState puts
 * all of it back to its defaults, then resets the services' own state.
 */
#include "pc/state.h"

#include <stdexcept>

#include "pc/internal/service_reset.h"

namespace pc {

namespace {

// Mode, size, colours, text grid, cell, circle aspect (x256), pages, default foreground.
const ModeInfo modeTable[] = {
    {1, 320, 200, 4, 40, 25, 8, 8, 213, 1, 3},     {2, 640, 200, 2, 80, 25, 8, 8, 107, 1, 1},
    {3, 720, 348, 2, 80, 25, 9, 14, 165, 1, 1},    {4, 640, 400, 2, 80, 25, 8, 16, 213, 1, 1},
    {7, 320, 200, 16, 40, 25, 8, 8, 213, 2, 15},   {8, 640, 200, 16, 80, 25, 8, 8, 107, 1, 15},
    {9, 640, 350, 16, 80, 25, 8, 14, 187, 1, 15},  {10, 640, 350, 4, 80, 25, 8, 14, 187, 1, 3},
    {11, 640, 480, 2, 80, 30, 8, 16, 256, 1, 1},   {12, 640, 480, 16, 80, 30, 8, 16, 256, 1, 15},
    {13, 320, 200, 256, 40, 25, 8, 8, 213, 1, 15},
};

const uint32_t pcPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The EGA's 64-colour numbering: bits 0-2 the strong blue, green, red, bits 3-5 the weak.
uint32_t egaColour(int value) {
  // Strong adds 0xAA and weak 0x55, so both give 0xFF. Value 20 sets bits 2 and 4: red 0xAA, green
  // 0x55, blue 0, which is 0xAA5500.
  auto channel = [&](int strong, int weak) {
    return ((value >> strong) & 1) * 0xAA + ((value >> weak) & 1) * 0x55;
  };
  return (channel(2, 5) << 16) | (channel(1, 4) << 8) | channel(0, 3);
}

DisplayState display;
KeyboardState keyboard;
MouseState mouse;

}  // namespace

const ModeInfo* findMode(int mode) {
  for (const ModeInfo& info : modeTable)
    if (info.mode == mode) return &info;
  return nullptr;
}

DisplayState& displayState() {
  return display;
}
KeyboardState& keyboardState() {
  return keyboard;
}
MouseState& mouseState() {
  return mouse;
}

uint32_t standardColour(int index) {
  return pcPalette[index & 15];
}

uint32_t displayedColour(int index) {
  const ModeInfo* mode = display.mode;
  // Before any mode is set, colours are worked out as in mode 9.
  int modeNumber = mode ? mode->mode : 9;
  // Index 0 shows the background in every mode, so changing the background recolours those pixels
  // without redrawing them.
  if (index == 0) {
    if (modeNumber == 9) return egaColour(display.background & 63);
    return pcPalette[display.background & 15];
  }
  switch (modeNumber) {
    case 2:
    case 3:
    case 4:
    case 11:
      return 0xFFFFFF;
    case 1:
    case 10: {
      static const uint32_t fourColours[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
      return fourColours[index & 3];
    }
    case 13:
      if (index < 16) return pcPalette[index];
      // Repeats the index in all three channels: 16 gives 0x101010 and 255 gives 0xFFFFFF.
      return (index * 0x010101u) & 0xFFFFFF;  // a grey ramp for the upper indices
    default:
      return pcPalette[index & 15];
  }
}

void deliverKey(const std::string& key) {
  // Counted even when the buffer is full and the key is dropped, so a wait that watches the count
  // still ends.
  keyboard.presses++;
  if (keyboard.buffer.size() < typeAheadCapacity) keyboard.buffer.push_back(key);
}

void deliverShiftPress() {
  // Leaves no key to read, yet ends waits that compare the press count.
  keyboard.presses++;
}

void deliverMouseMove(int x, int y) {
  mouse.x = x;
  mouse.y = y;
}

void deliverMouseButton(int button, bool down) {
  bool* state = button == 0 ? &mouse.left : button == 1 ? &mouse.right : &mouse.middle;
  // Only a change from held to up counts, so a repeated "up" adds nothing. The release is placed
  // at the last delivered pointer position, so a move must be delivered before it.
  if (button == 0 && *state && !down) {
    mouse.leftReleases++;
    mouse.lastReleaseX = mouse.x;
    mouse.lastReleaseY = mouse.y;
  }
  *state = down;
}

void resetPcState() {
  display = DisplayState{};
  keyboard = KeyboardState{};
  mouse = MouseState{};
  resetServiceState();
}

}  // namespace pc
