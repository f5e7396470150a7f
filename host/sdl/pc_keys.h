#pragma once
// Keys of the desktop keyboard as the PC's keyboard buffer holds them.
#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <string>

#include "host/common/cp437.h"

// The PC code of a key that types no text: Enter 13, Backspace 8, Esc 27, Tab 9, and
// for the function and cursor keys the character 0 followed by the PC scan code.
// Empty for every other key; their characters arrive as text input.
std::string pcKeyOf(SDL_Keycode key, uint16_t modifiers);
