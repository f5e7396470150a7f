// The game in a web page: runs until the player quits, then waits for a restart.
#include <emscripten.h>

#include <cstdio>

#include "host/web/engine_link.h"
#include "host/web/web_bridge.h"
#include "host/web/web_host.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/state.h"
#include "shell/program.h"

namespace {
WebHost* runningHost = nullptr;
}  // namespace

// The page starts (1) or ends (0) a hurry of the game's clock.
extern "C" EMSCRIPTEN_KEEPALIVE void web_hurry(int on) {
  if (runningHost) runningHost->hurry(on != 0);
}

int main() {
  static WebHost webHost(engineLink());
  runningHost = &webHost;
  pc::installHost(&webHost);
  webHost.prepareGameFolder("/data", "/game");
  for (;;) {
    engineLink().attach();
    int exitCode = 0;
    try {
      runProgram();
    } catch (const pc::ProgramEnd& end) {
      exitCode = end.exitCode;
    } catch (const pc::RuntimeError& error) {
      std::fputs(error.what(), stderr);
      std::fputc('\n', stderr);
      exitCode = 1;
    }
    web_ended(exitCode);
    webHost.waitForRestart();
    pc::resetPcState();
    pc::installHost(&webHost);
  }
}
