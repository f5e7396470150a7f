/*
 * Carries out one run, from a reset PC state to an exit code. The program leaves by returning or
 * by an exception, and the handlers turn the exceptions they know into the code.
 */
#include "host/headless/run_headless.h"

#include <iostream>

#include "host/headless/headless_host.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "pc/state.h"
#include "shell/program.h"

namespace {

// Keeps the host installed for exactly one run, whatever way the run ends.
struct InstalledHost {
  explicit InstalledHost(pc::Host* host) { pc::installHost(host); }
  ~InstalledHost() { pc::installHost(nullptr); }
};

}  // namespace

int runHeadless(HeadlessHost& host, const std::function<void()>& program) {
  pc::resetPcState();
  host.beginRun();
  // Declared outside the try block, so the host is still installed in the handlers and during
  // finishRun.
  InstalledHost installed(&host);
  int exitCode = 0;
  try {
    if (program)
      program();
    else
      runProgram();
  } catch (const pc::ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const HeadlessStop& stop) {
    exitCode = stop.exitCode;
  } catch (const pc::RuntimeError& error) {
    std::cerr << "Run-time error " << error.number << ": " << error.what() << '\n';
    exitCode = 1;
  }
  host.finishRun();
  return exitCode;
}
