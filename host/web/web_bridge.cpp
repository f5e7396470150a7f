/*
 * Defines the C functions through which the engine calls the browser page, each with a JavaScript
 * body made by EM_JS. Numbers pass as they are, while text and buffers arrive as addresses in the
 * engine's memory and are decoded here. Those built on Asyncify.handleSleep suspend the C++ code
 * until `wakeUp` is called, and its argument becomes their return value.
 */
#include "host/web/web_bridge.h"

#include <emscripten.h>

// Each function hands over to the page's object Module.web (host/web/page.js).

EM_JS(void, web_wait, (double milliseconds, int forInput), {
  return Asyncify.handleSleep(
      function(wakeUp) { Module.web.wait(milliseconds, forInput, wakeUp); });
});

// An empty queue returns 0 and leaves `values` and `text` untouched. HEAP32 counts in four-byte
// words, hence the address shifted by 2. stringToUTF8 counts the closing zero in `textCapacity`,
// so a buffer of 64 takes 63 bytes of text.
EM_JS(int, web_next_input, (int* values, char* text, int textCapacity), {
  var event = Module.web.nextInput();
  if (!event) return 0;
  for (var i = 0; i < 3; i++) HEAP32[(values >> 2) + i] = event.values ? (event.values[i] | 0) : 0;
  stringToUTF8(event.text || "", text, textCapacity);
  return event.kind;
});

// The page gets a view of the engine's memory, not a copy, so later writes to the buffer show
// through it.
EM_JS(void, web_present, (const uint8_t* rgba, int width, int height, int top, int bottom), {
  Module.web.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, top, bottom);
});

EM_JS(void, web_show_pointer, (int shown), { Module.web.showPointer(!!shown); });

EM_JS(void, web_tone, (double start, int frequency, double seconds),
      { Module.web.tone(start, frequency, seconds); });

EM_JS(void, web_print_line, (const char* utf8), { Module.web.printLine(UTF8ToString(utf8)); });

EM_JS(void, web_ended, (int exitCode), { Module.web.ended(exitCode); });

EM_JS(void, web_notice, (const char* text), { Module.web.notice(UTF8ToString(text)); });

// Seconds since local midnight: 01:02:03.500 gives 3600 + 120 + 3 + 0.5 = 3723.5.
EM_JS(double, web_local_seconds, (), {
  var now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
         now.getMilliseconds() / 1000;
});

EM_JS(double, web_url_seed, (), { return Module.web.seed(); });

EM_JS(int, web_mouse_present, (), { return Module.web.mousePresent() ? 1 : 0; });

EM_JS(int, web_storage_open, (const char* folder), {
  var path = UTF8ToString(folder);
  return Asyncify.handleSleep(function(wakeUp) {
    FS.mkdir(path);
    try {
      FS.mount(IDBFS, {}, path);
    } catch (error) {
      // Each path must wake the program exactly once, so a failed mount returns before syncfs.
      wakeUp(0);
      return;
    }
    // Refused storage leaves a plain folder in memory: an fsync there must not fail.
    FS.syncfs(
        true, function(error) {
          if (error) FS.unmount(path);
          wakeUp(error ? 0 : 1);
        });
  });
});

EM_JS(int, web_storage_sync, (), {
  return Asyncify.handleSleep(function(wakeUp) {
    // `false` saves from memory to storage; `true`, used on opening, loads the other way.
    FS.syncfs(
        false, function(error) { wakeUp(error ? 0 : 1); });
  });
});

// A page without a speechOn function counts as speech off.
EM_JS(int, web_speech_on, (),
      { return Module.web.speechOn ? (Module.web.speechOn() ? 1 : 0) : 0; });

EM_JS(void, web_announce, (int kind, const char* utf8),
      { Module.web.announce(kind, UTF8ToString(utf8)); });

EM_JS(void, web_announce_gathered, (int waitingForInput),
      { Module.web.announceGathered(waitingForInput != 0); });

EM_JS(void, web_mirror, (const char* utf8), { Module.web.mirror(UTF8ToString(utf8)); });

EM_JS(void, web_beeped, (), { Module.web.beeped(); });

EM_JS(void, web_input_awaited, (int kind), { Module.web.inputAwaited(kind); });
