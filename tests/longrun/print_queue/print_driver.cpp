// Plays the real SDL host through the main menu for the print-queue test: prints the city
// list PRINTS times with option 4, each after the printer's idle close of the one before
// so that each is a job of its own, then quits. When the error box shows, it creates
// box-shown in the current folder and presses a key once the test has created mended.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/common/screen_text.h"
#include "host/sdl/sdl_host.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/state.h"
#include "shell/program.h"

namespace {

void typeText(const std::string& text, uint32_t windowId) {
  for (char c : text) {
    SDL_Event event{};
    if (c == '\r') {
      event.type = SDL_KEYDOWN;
      event.key.windowID = windowId;
      event.key.state = SDL_PRESSED;
      event.key.keysym.sym = SDLK_RETURN;
      event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    } else {
      event.type = SDL_TEXTINPUT;
      event.text.text[0] = c;
    }
    SDL_PushEvent(&event);
  }
}

class MenuDriver : public SdlHost {
 public:
  explicit MenuDriver(int prints) : printsLeft(prints) {}
  int boxesShown = 0;

  void service(double until, bool waitingForInput) override {
    if (waitingForInput && pc::displayState().version != actedOn) act();
    // Until then the menu is only looked at again once the time has come.
    if (waitingForInput && actAt > 0) until = std::min(until, actAt);
    SdlHost::service(until, waitingForInput);
  }

 private:
  void act() {
    std::string screen = visibleScreenText();
    auto shows = [&](const char* text) { return screen.find(text) != std::string::npos; };
    if (shows("Press any key when corrected")) {
      if (!boxSeen) {
        boxSeen = true;
        ++boxesShown;
        std::FILE* marker = std::fopen("box-shown", "w");
        if (marker) std::fclose(marker);
      }
      if (!std::filesystem::exists("mended")) return;  // looked at again at the next poll
      boxSeen = false;
      typeText("x", window().windowId());
    } else if (shows("Do you really want to quit")) {
      typeText("y\r", window().windowId());
    } else if (shows("Enter number of option")) {
      if (actAt == 0) actAt = monotonicSeconds() + idleClose;
      if (monotonicSeconds() < actAt) return;
      actAt = 0;
      typeText(printsLeft-- > 0 ? "4\r" : "6\r", window().windowId());
    } else if (shows("Version")) {
      typeText("\r", window().windowId());
    } else {
      return;
    }
    actedOn = pc::displayState().version;
  }

  static constexpr double idleClose = 3.0;  // beyond the printer's two seconds
  int printsLeft;
  double actAt = 0;
  bool boxSeen = false;
  uint64_t actedOn = ~uint64_t{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PRINTS\n", argv[0]);
    return 2;
  }
  try {
    MenuDriver driver(std::atoi(argv[1]));
    pc::installHost(&driver);
    try {
      runProgram();
    } catch (const pc::ProgramEnd& end) {
      std::printf("error boxes: %d\n", driver.boxesShown);
      return end.exitCode;
    }
  } catch (const pc::RuntimeError& error) {
    std::fprintf(stderr, "run-time error %d: %s\n", error.number, error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  return 1;
}
