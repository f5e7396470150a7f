#include "host/sdl/pc_keys.h"

#include <SDL2/SDL_keyboard.h>

#include <array>

namespace {

std::string scanCode(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

// The cursor block's scan codes, shared by the keypad when Num Lock is off.
std::string cursorKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return scanCode(72);
    case SDLK_DOWN:
      return scanCode(80);
    case SDLK_LEFT:
      return scanCode(75);
    case SDLK_RIGHT:
      return scanCode(77);
    case SDLK_HOME:
      return scanCode(71);
    case SDLK_END:
      return scanCode(79);
    case SDLK_PAGEUP:
      return scanCode(73);
    case SDLK_PAGEDOWN:
      return scanCode(81);
    case SDLK_INSERT:
      return scanCode(82);
    case SDLK_DELETE:
      return scanCode(83);
    default:
      return {};
  }
}

SDL_Keycode keypadAsCursor(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_8:
      return SDLK_UP;
    case SDLK_KP_2:
      return SDLK_DOWN;
    case SDLK_KP_4:
      return SDLK_LEFT;
    case SDLK_KP_6:
      return SDLK_RIGHT;
    case SDLK_KP_7:
      return SDLK_HOME;
    case SDLK_KP_1:
      return SDLK_END;
    case SDLK_KP_9:
      return SDLK_PAGEUP;
    case SDLK_KP_3:
      return SDLK_PAGEDOWN;
    case SDLK_KP_0:
      return SDLK_INSERT;
    case SDLK_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return SDLK_UNKNOWN;
  }
}

// Unicode of the code page 437 characters 128 to 255.
constexpr std::array<char32_t, 128> upperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The code page 437 byte of a character, or -1 when the PC has none for it.
int cp437Of(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  for (size_t i = 0; i < upperHalf.size(); ++i) {
    if (upperHalf[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

std::string pcKeyOf(SDL_Keycode key, uint16_t modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_TAB:
      return "\t";
    case SDLK_F11:
      return scanCode(133);
    case SDLK_F12:
      return scanCode(134);
    default:
      break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return scanCode(59 + static_cast<int>(key - SDLK_F1));
  if (!(modifiers & KMOD_NUM)) {
    SDL_Keycode cursor = keypadAsCursor(key);
    if (cursor != SDLK_UNKNOWN) return cursorKey(cursor);
  }
  return cursorKey(key);
}

std::string cp437FromUtf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
      ++i;  // a stray continuation byte or a cut-off sequence: skip it
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    int code = cp437Of(c);
    if (code >= 0) out += static_cast<char>(code);
  }
  return out;
}
