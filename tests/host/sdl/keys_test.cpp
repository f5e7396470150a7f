/*
 * Checks how SDL input becomes the characters a PC program reads. Two tables test the translations
 * by themselves: pcKeyOf for key presses and cp437FromUtf8 for typed text. The fixture tests then
 * send SDL events through the host and look at pc::keyboardState(), where a key with a character
 * lands in the type-ahead buffer and a modifier alone just raises the press count. A printable
 * letter reaches the buffer through its text event, not its key press.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "host/sdl/pc_keys.h"
#include "pc/host.h"
#include "pc/state.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

// A key without a character is two bytes, NUL and then its code. The NUL is built by count because
// a "\0" literal would convert to an empty string.
std::string scan(int code) {
  return std::string(1, '\0') + static_cast<char>(code);
}

// An empty expected string means that the press brings nothing. Keypad 8 is cursor up, scan(72),
// until KMOD_NUM is set, and Shift leaves a cursor key's code as it is.
TEST(PcKeys, ControlFunctionAndCursorKeys) {
  struct Case {
    SDL_Keycode key;
    uint16_t modifiers;
    std::string expected;
  } cases[] = {
      {SDLK_RETURN, 0, "\r"},
      {SDLK_KP_ENTER, 0, "\r"},
      {SDLK_BACKSPACE, 0, "\b"},
      {SDLK_ESCAPE, 0, "\x1b"},
      {SDLK_TAB, 0, "\t"},
      {SDLK_F1, 0, scan(59)},
      {SDLK_F5, 0, scan(63)},
      {SDLK_F10, 0, scan(68)},
      {SDLK_F11, 0, scan(133)},
      {SDLK_F12, 0, scan(134)},
      {SDLK_UP, 0, scan(72)},
      {SDLK_DOWN, 0, scan(80)},
      {SDLK_LEFT, 0, scan(75)},
      {SDLK_RIGHT, 0, scan(77)},
      {SDLK_HOME, 0, scan(71)},
      {SDLK_END, 0, scan(79)},
      {SDLK_PAGEUP, 0, scan(73)},
      {SDLK_PAGEDOWN, 0, scan(81)},
      {SDLK_INSERT, 0, scan(82)},
      {SDLK_DELETE, 0, scan(83)},
      {SDLK_KP_8, 0, scan(72)},
      {SDLK_KP_PERIOD, 0, scan(83)},
      {SDLK_KP_8, KMOD_NUM, ""},  // with Num Lock the digit arrives as text
      {SDLK_a, 0, ""},
      {SDLK_LSHIFT, 0, ""},
      {SDLK_UP, KMOD_SHIFT, scan(72)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcKeyOf(c.key, c.modifiers), c.expected)
        << SDL_GetKeyName(c.key) << " modifiers " << c.modifiers;
  }
}

// What has no place in the character set is dropped and the text after it kept, so the emoji
// followed by x gives "x".
TEST(PcKeys, TextBecomesCodePage437) {
  struct Case {
    std::string utf8, expected;
  } cases[] = {
      {"a", "a"},
      {"Zürich ", "Z\x81rich "},
      {"\xC3\xA9\xC3\x89", "\x82\x90"},              // é É
      {"\xC2\xA3\xC2\xBD\xC3\x9F", "\x9C\xAB\xE1"},  // £ ½ ß
      {"\xE2\x96\x88\xE2\x88\x9A", "\xDB\xFB"},      // █ √
      {"\xE2\x82\xAC", ""},                          // € is not in the PC character set
      {"\xF0\x9F\x99\x82x", "x"},                    // nor is an emoji
      {"\x01\x7F", ""},                              // control characters are not text
      {"\x80z", "z"},                                // a stray continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(cp437FromUtf8(c.utf8), c.expected) << c.utf8;
}

class SdlKeyboard : public SdlHostTest {
 protected:
  std::deque<std::string>& buffer() { return pc::keyboardState().buffer; }
  void sendText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = host->window().windowId();
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    send(event);
  }
};

// Seven events leave six entries, since the press of n adds none.
TEST_F(SdlKeyboard, TypedKeysReachTheTypeAheadBufferInOrder) {
  sendText("N");
  sendText("\xC3\xBC");  // ü
  sendKey(SDLK_n);       // the key press of a letter brings nothing beside its text
  sendKey(SDLK_BACKSPACE);
  sendKey(SDLK_BACKSPACE, 0, true);  // a held key repeats
  sendKey(SDLK_F1);
  sendKey(SDLK_RETURN);
  EXPECT_EQ(buffer(), (std::deque<std::string>{"N", "\x81", "\b", "\b", scan(59), "\r"}));
}

TEST_F(SdlKeyboard, ShiftKeysArePressesWithoutAKey) {
  uint64_t before = pc::keyboardState().presses;
  sendKey(SDLK_LSHIFT, KMOD_LSHIFT);
  sendKey(SDLK_LSHIFT, KMOD_LSHIFT, true);  // holding it is still one press
  sendKey(SDLK_RCTRL, KMOD_RCTRL);
  EXPECT_EQ(pc::keyboardState().presses, before + 2);
  EXPECT_TRUE(buffer().empty());
}

// pcKeyOf has a code for both Enter and F11, so the empty buffer shows that the window takes these
// presses before they are translated.
TEST_F(SdlKeyboard, WindowKeysDoNotReachTheProgram) {
  auto fullscreen = [&] {
    // The desktop kind of full screen contains this bit too, so the test holds for either kind.
    return (SDL_GetWindowFlags(host->window().sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
  };
  sendKey(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(fullscreen());
  sendKey(SDLK_F11);
  EXPECT_FALSE(fullscreen());
  sendKey(SDLK_F11);
  EXPECT_TRUE(fullscreen());
  EXPECT_TRUE(buffer().empty());
}

TEST_F(SdlKeyboard, AKeyEndsAWaitForInput) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, "y", sizeof event.text.text);
  // Queued before the wait begins, so service itself has to find the event and return long before
  // its five seconds are over.
  SDL_PushEvent(&event);
  double start = host->monotonicSeconds();
  host->service(start + 5.0, true);
  EXPECT_LT(host->monotonicSeconds() - start, 1.0);
  EXPECT_EQ(buffer(), std::deque<std::string>{"y"});
}

}  // namespace
