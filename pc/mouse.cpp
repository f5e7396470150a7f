/*
 * Answers the game's mouse calls from the shared mouse state, but only after mouseDriverReset has
 * found a mouse; until then show and hide do nothing and the queries return zeros. Queries let the
 * host deliver input before they read.
 */
#include "pc/mouse.h"

#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/service_reset.h"
#include "pc/state.h"

namespace pc {

namespace {
bool driverAnswered = false;
}

int mouseDriverReset() {
  driverAnswered = host().mousePresent();
  if (!driverAnswered) return 0;
  MouseState& mouse = mouseState();
  mouse.leftReleases = 0;
  mouse.pointerShown = false;
  return 2;
}

void mouseDriverShow() {
  if (driverAnswered) mouseState().pointerShown = true;
}

void mouseDriverHide() {
  if (driverAnswered) mouseState().pointerShown = false;
}

MouseDriverStatus mouseDriverStatus() {
  if (!driverAnswered) return {};
  serviceHostNow();
  const MouseState& mouse = mouseState();
  return {mouse.left, mouse.right, mouse.middle, mouse.x, mouse.y};
}

MouseDriverReleases mouseDriverReleases(int button) {
  if (!driverAnswered || button != 0) {
    // Still counts as an empty poll, so a loop asking here keeps the host running.
    noteInputPoll(false);
    return {};
  }
  serviceHostNow();
  MouseState& mouse = mouseState();
  MouseDriverReleases result{mouse.leftReleases, mouse.lastReleaseX, mouse.lastReleaseY};
  // Zeroed before noteInputPoll, which may run the host again; a release delivered then is kept
  // for the next call.
  mouse.leftReleases = 0;
  noteInputPoll(result.count > 0);
  return result;
}

void resetMouseDriver() {
  driverAnswered = false;
}

}  // namespace pc
