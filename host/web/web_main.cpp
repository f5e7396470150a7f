// The game in a web page: runs until the player quits, then waits for a restart.
#include <cstdio>

#include "display/pc_state.h"
#include "display/runtime_error.h"
#include "host/web/web_bridge.h"
#include "host/web/web_host.h"
#include "shell/program.h"

int main() {
  static WebHost webHost;
  installHost(&webHost);
  webHost.prepareGameFolder("/data", "/game");
  for (;;) {
    int exitCode = 0;
    try {
      runProgram();
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    } catch (const RuntimeError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      exitCode = 1;
    }
    web_ended(exitCode);
    webHost.waitForRestart();
    resetPcState();
    installHost(&webHost);
  }
}
