// The visible page's text for the page's scripts, decoded as the headless runner's shots are.
#include <emscripten.h>

#include <string>

#include "host/common/cp437.h"
#include "host/common/screen_text.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* web_screen_text() {
  static std::string text;
  text = utf8FromCp437(visibleScreenText());
  return text.c_str();
}
