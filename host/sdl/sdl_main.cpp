// The game in a desktop window.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/common/error_lines.h"
#include "host/net/net_link.h"
#include "host/sdl/command_line.h"
#include "host/sdl/error_box.h"
#include "host/sdl/process_start.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/user_folder.h"
#include "host/sdl/window_settings.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "shell/program.h"

namespace {

int play(const LaunchOptions& options) {
  std::filesystem::path folder =
      chooseGameFolder(options.folder, {installedDataFolder(), sourceDataFolder()});
  std::filesystem::current_path(folder);

  SdlHost::Config config;
  config.settingsFile = settingsFile();
  std::string problem;
  WindowSettings settings = startingSettings(config.settingsFile, options.fullscreen, problem);
  if (!problem.empty()) writeErrorLine("skarnfeld: " + problem);
  config.placement = settings.placement;
  config.volume = settings.volume;
  config.muted = settings.muted;
  config.helpSetting = settings.help;
  config.help = settings.help && !options.plain;  // --plain wins over the file
  config.mouse = options.mouse;
  config.speech = options.speech;

  config.server = settings.server;

  // The war with another machine, from the command line or later from the window's panel.
  std::unique_ptr<NetLink> link;
  SdlHost* window = nullptr;
  auto startLink = [&link, &window](const NetOptions& net) {
    // The link's thread wakes the window's wait with an event of its own.
    link = std::make_unique<NetLink>(net, SeatStore(SeatStore::defaultFolder()), "skarnfeld", [] {
      SDL_Event event{};
      event.type = SdlHost::linkEvent();
      SDL_PushEvent(&event);
    });
    link->ending = reportEndingError;
    // A seat lost during the war is said in the window, which plays on without the link.
    link->refusalInWarEnds = false;
    // The host's friend needs the link: it is on the clipboard as soon as the room is made.
    link->roomKnown = [&window, copy = net.host](const std::string& room,
                                                 const std::string& roomLink) {
      window->roomMade(room, roomLink);
      if (copy) SDL_SetClipboardText(roomLink.c_str());
    };
    window->useLink(link.get());
    link->attach();
  };
  config.startLink = startLink;
  config.endLink = [&link] { link.reset(); };
  SdlHost sdlHost(config);
  window = &sdlHost;
  pc::installHost(&sdlHost);
  if (options.net.linked()) startLink(options.net);
  try {
    if (options.net.watch.empty()) {
      runProgram();
    } else {
      runWatchProgram();
    }
  } catch (const pc::ProgramEnd& end) {
    return end.exitCode;
  } catch (const pc::RuntimeError& error) {
    reportEndingError(error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  useStartingConsole();
  LaunchOptions options;
  try {
    options = parseCommandLine(launchArguments(argc, argv));
  } catch (const UsageError& error) {
    reportEndingError(std::string("skarnfeld: ") + error.what());
    std::fputs(usageText().c_str(), stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("skarnfeld %s\n", SKARNFELD_VERSION);
    return 0;
  }
  try {
    return play(options);
  } catch (const FolderError& error) {
    reportEndingError(std::string("skarnfeld: ") + error.what());
    return error.exitCode;
  } catch (const std::exception& error) {
    reportEndingError(std::string("skarnfeld: ") + error.what());
    return 1;
  }
}
