/*
 * Changes the mode, pages and colours held in the shared display state, checking arguments before
 * altering anything. A mode change rebuilds the pages, and the page and colour calls then need
 * that mode. Changes to what is displayed raise the version count; switching mode or pages also
 * lets the host run at once.
 */
#include "pc/screen.h"

#include <algorithm>
#include <cmath>

#include "pc/errors.h"
#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/page_access.h"
#include "pc/state.h"

namespace pc {

int currentScreenMode() {
  const ModeInfo* mode = displayState().mode;
  return mode ? mode->mode : 0;
}

void setScreenMode(int mode) {
  retriedOperation([&] {
    const ModeInfo* info = findMode(mode);
    if (!info) raiseError(errIllegalFunctionCall);
    DisplayState& d = displayState();
    // Setting the current mode again keeps its pictures, cursors and colours. Comparing pointers
    // is enough because findMode returns entries of one fixed table.
    if (d.mode == info) return;
    d.mode = info;
    d.pages.assign(info->pages, std::vector<uint8_t>(info->width * info->height, 0));
    d.cursors.assign(info->pages, TextCursor{});
    d.activePage = d.visiblePage = 0;
    d.background = 0;
    d.foreground = info->defaultForeground;
    d.windowTop = 1;
    // The text window leaves out the bottom row: with 25 rows it spans 1 to 24.
    d.windowBottom = info->rows - 1;
    d.graphicsX = info->width / 2;
    d.graphicsY = info->height / 2;
    markChanged();
    serviceHostNow();
  });
}

void setPages(int activePage, int visiblePage) {
  retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    if (activePage < 0 || activePage >= mode.pages || visiblePage < 0 || visiblePage >= mode.pages)
      raiseError(errIllegalFunctionCall);
    DisplayState& d = displayState();
    d.activePage = activePage;
    d.visiblePage = visiblePage;
    d.windowTop = 1;
    d.windowBottom = mode.rows - 1;
    markChanged();
    serviceHostNow();
  });
}

void setScreenMode(int mode, int activePage, int visiblePage) {
  retriedOperation([&] {
    const ModeInfo* info = findMode(mode);
    // Pages are checked against the new mode before the switch; left to setPages, a bad page
    // number would be refused only after the old pictures were gone.
    if (!info || activePage < 0 || activePage >= info->pages || visiblePage < 0 ||
        visiblePage >= info->pages)
      raiseError(errIllegalFunctionCall);
    setScreenMode(mode);
    setPages(activePage, visiblePage);
  });
}

void clearScreen() {
  retriedOperation([&] {
    std::vector<uint8_t>& pixels = activePixels();
    std::fill(pixels.begin(), pixels.end(), 0);
    // The whole page is blanked, but the cursor goes to the top of the text window, which need not
    // be row 1.
    activeCursor() = TextCursor{displayState().windowTop, 1};
    markChanged();
  });
}

void clearGraphicsArea() {
  clearScreen();
}

void setColor(int foreground) {
  retriedOperation([&] {
    checkColour(foreground);
    // checkColour lets -1 through as "use the foreground", which has no meaning when the
    // foreground itself is being set.
    if (foreground == -1) raiseError(errIllegalFunctionCall);
    displayState().foreground = foreground;
  });
}

void setColor(int foreground, int background) {
  retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    int highestBackground = mode.mode == 9 ? 63 : 15;
    if (background < 0 || background > highestBackground) raiseError(errIllegalFunctionCall);
    // Runs before the background is stored, so a refused foreground leaves both colours as they
    // were.
    setColor(foreground);
    if (displayState().background != background) {
      displayState().background = background;
      markChanged();
    }
  });
}

void drawOnVisiblePage(const std::function<void()>& draw) {
  // Restoring in a destructor brings the old page back even when `draw` throws.
  struct ActivePageKept {
    int page = displayState().activePage;
    ~ActivePageKept() { displayState().activePage = page; }
  } kept;
  displayState().activePage = displayState().visiblePage;
  draw();
}

void waitRetrace() {
  noteBusy();
  host().waitRetrace();
}

}  // namespace pc
