#include <iostream>

#include "display/pc_state.h"
#include "display/runtime_error.h"
#include "host/headless/headless_host.h"
#include "shell/program.h"

namespace {

// Keeps the host installed for exactly one run, whatever way the run ends.
struct InstalledHost {
  explicit InstalledHost(Host* host) { installHost(host); }
  ~InstalledHost() { installHost(nullptr); }
};

}  // namespace

int runHeadless(HeadlessHost& host, const std::function<void()>& program) {
  resetPcState();
  host.beginRun();
  InstalledHost installed(&host);
  int exitCode = 0;
  try {
    if (program)
      program();
    else
      runProgram();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const HeadlessStop& stop) {
    exitCode = stop.exitCode;
  } catch (const RuntimeError& error) {
    std::cerr << "Run-time error " << error.number << ": " << error.what() << '\n';
    exitCode = 1;
  }
  host.finishRun();
  return exitCode;
}
