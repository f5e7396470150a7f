// The game in a desktop window.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "display/runtime_error.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/user_folder.h"
#include "shell/program.h"

int main() {
  try {
    if (auto data = installedDataFolder()) std::filesystem::current_path(prepareUserGameFolder(*data));
    SdlHost sdlHost;
    installHost(&sdlHost);
    try {
      runProgram();
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    } catch (const RuntimeError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skarnfeld: %s\n", error.what());
    return 1;
  }
}
