/*
 * Translates an SDL key and its modifiers into PC keyboard bytes. Keys with a fixed code are
 * settled first, then F1 to F10 by arithmetic. What remains is looked up among the cursor keys,
 * where a keypad key is first swapped for its cursor twin if Num Lock is off.
 */
#include "host/sdl/pc_keys.h"

#include <SDL2/SDL_keyboard.h>

namespace {

std::string scanCode(int code) {
  // The zero byte is made by count, because a string built from the literal "\0" would be empty.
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
  // SDL numbers these keys consecutively, so F3 gives 59 + 2 = 61. F11 and F12 do not continue
  // that run and are handled above.
  if (key >= SDLK_F1 && key <= SDLK_F10) return scanCode(59 + static_cast<int>(key - SDLK_F1));
  // With Num Lock on, a keypad digit finds no match in cursorKey and comes back empty.
  if (!(modifiers & KMOD_NUM)) {
    SDL_Keycode cursor = keypadAsCursor(key);
    if (cursor != SDLK_UNKNOWN) return cursorKey(cursor);
  }
  return cursorKey(key);
}
