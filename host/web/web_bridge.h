#pragma once
// The page's side of the web host: functions written in JavaScript (web_bridge.cpp)
// that the host calls. Those marked "waits" give the browser its turn until they end.
#include <cstdint>

// An input event taken from the page's queue; kind 0 when the queue is empty.
enum class WebInputKind : int {
  none = 0,
  text = 1,
  pcKey = 2,
  shift = 3,
  mouseMove = 4,
  mouseButton = 5,
  restart = 6
};
struct WebInput {
  int kind = 0;
  int values[3] = {0, 0, 0};
  char text[64] = {};
};

extern "C" {
// Waits up to `milliseconds` (negative: without end); an input event ends the wait early
// when `forInput` is set: 1 with the page on the screen as the program left it, 2 with a
// frame of it still to come. A wait of 0 only lets the page run once. Waits.
void web_wait(double milliseconds, int forInput);
int web_next_input(int* values, char* text, int textCapacity);
// Shows `width` x `height` RGBA pixels; rows from `top` to `bottom` changed.
void web_present(const uint8_t* rgba, int width, int height, int top, int bottom);
void web_show_pointer(int shown);
// A tone starting at `start` seconds of the page's clock (performance.now()).
void web_tone(double start, int frequency, double seconds);
void web_print_line(const char* utf8);
void web_ended(int exitCode);
void web_notice(const char* text);
double web_local_seconds();
// The URL's seed, or NaN without one.
double web_url_seed();
int web_mouse_present();
// Mounts the browser's storage at `folder` and reads what it holds; 0 when storage is
// refused. Waits.
int web_storage_open(const char* folder);
// Writes the folder's changes to the browser's storage; 0 on failure. Waits.
int web_storage_sync();
// Whether the page's speech option is on.
int web_speech_on();
// One announcement for the live region: its Announcement::Kind and text (a list's
// entries one a line).
void web_announce(int kind, const char* utf8);
// The announcements so far are passed on as one: the program waits for input
// (`waitingForInput`), or it has paused long enough since it last printed.
void web_announce_gathered(int waitingForInput);
// The visible page's text, one line a row, for the text mirror.
void web_mirror(const char* utf8);
// A beep sounded while the visible page shows no text (the countdown's seconds).
void web_beeped();
// What the game now waits for, as pc::InputWait counts: 0 none, 1 a key, 2 a typed line,
// 3 a pick; the page's help around the screen follows it.
void web_input_awaited(int kind);
}

inline bool nextWebInput(WebInput& input) {
  input.kind = web_next_input(input.values, input.text, sizeof input.text);
  return input.kind != 0;
}
