#include "host/sdl/error_box.h"

#include <SDL2/SDL_messagebox.h>

#include "host/common/error_lines.h"
#include "host/sdl/process_start.h"

void reportEndingError(const std::string& line) {
  writeErrorLine(line);
  if (!standardErrorUnseen()) return;
  const std::string name = "skarnfeld: ";
  const std::string text = line.rfind(name, 0) == 0 ? line.substr(name.size()) : line;
  // Without a desktop to show it on, the line on standard error is all there is.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vorhaxa: Skarnfeld", text.c_str(), nullptr);
}
