/*
 * Opens an SDL window, draws the PC's screen in it through a presenter, and turns window positions
 * back into pixels of the screen mode or lines of the panel. New help, panel or console text is
 * only stored and marks the window dirty; the next present() builds a Frame from it and the PC's
 * display state. A changed page shows itself by a version number instead, which lets the presenter
 * redraw less. The last windowed place is kept apart from the live one, so that it survives
 * fullscreen.
 */
#include "host/sdl/game_window.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/common/console_image.h"
#include "host/sdl/friend_panel.h"
#include "pc/state.h"

namespace {
constexpr const char* windowTitle = "Vorhaxa: Skarnfeld";
// The window takes this share of the usable desktop in its limiting direction.
constexpr double desktopShare = 0.85;

constexpr int minimumWidth = 320, minimumHeight = 240;

// The usable area of every display, the first display's first.
std::vector<DesktopRect> usableAreas() {
  std::vector<DesktopRect> areas;
  for (int index = 0; index < SDL_GetNumVideoDisplays(); ++index) {
    SDL_Rect area;
    // A display that cannot be queried or has no usable room is left out, so the list can be
    // empty.
    if (SDL_GetDisplayUsableBounds(index, &area) == 0 && area.w > 0 && area.h > 0)
      areas.push_back({area.x, area.y, area.w, area.h});
  }
  return areas;
}

SDL_Rect initialWindowSize(const WindowPlacement& placement) {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  // The tighter direction decides: for a usable 1920 x 1040 the height is min(1040, 1440) * 0.85 =
  // 884, and the width becomes 884 * 4 / 3 = 1178.
  int height = static_cast<int>(std::min(usable.h, usable.w * 3 / 4) * desktopShare);
  height = std::max(height, minimumHeight);
  SDL_Rect size{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, height * 4 / 3, height};
  if (placement.width && placement.height) {
    size.w = std::max(*placement.width, minimumWidth);
    size.h = std::max(*placement.height, minimumHeight);
  }
  // A centred window is fitted to the first display, where SDL centres it.
  bool centred = !placement.x || !placement.y;
  DesktopRect wanted{centred ? usable.x : *placement.x, centred ? usable.y : *placement.y, size.w,
                     size.h};
  DesktopRect fitted = fitOnDesktop(wanted, usableAreas());
  size.w = fitted.width;
  size.h = fitted.height;
  // A placement lacking either coordinate counts as centred: x and y then keep SDL's centring
  // mark, and only the fitted size is used.
  if (!centred) {
    size.x = fitted.x;
    size.y = fitted.y;
  }
  return size;
}
}  // namespace

GameWindow::GameWindow(const WindowPlacement& placement, bool helpBar) : helpBar(helpBar) {
  // The picture is drawn at the display's own pixels, never stretched by the desktop: on
  // Windows the process is aware of each display's scale (as its manifest declares too),
  // and its window is measured in pixels; on Wayland the window is measured in points and
  // drawn at its pixels.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // The hint above has to come first, since SDL takes it into account when video starts.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot start the display: ") + SDL_GetError());
  }
  SDL_Rect size = initialWindowSize(placement);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window = SDL_CreateWindow(windowTitle, size.x, size.y, size.w, size.h, flags);
  // After a fullscreen start this stays the place to return to, and it may still hold the centring
  // mark that placement() tests for.
  windowed = size;
  std::string reason = window ? "" : SDL_GetError();
  if (window) {
    try {
      presenter = makePresenter(window);
    } catch (const std::runtime_error& error) {
      reason = error.what();
      SDL_DestroyWindow(window);
    }
  }
  // A constructor that throws runs no destructor, so video is shut down here; a window left
  // without a presenter was already destroyed above.
  if (!presenter) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open the window: " + reason);
  }
  SDL_SetWindowMinimumSize(window, minimumWidth, minimumHeight);
  // The place is remembered after the fit, so that it holds real coordinates instead of the
  // centring mark.
  if (!placement.fullscreen) {
    keepFrameOnDesktop();
    rememberWindowed();
  }
  SDL_StartTextInput();
}

GameWindow::~GameWindow() {
  // The presenter was made on this window, so it has to go before the window does.
  presenter.reset();
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::needsFrame() const {
  return dirty || pc::displayState().version != shownVersion;
}

bool GameWindow::present() {
  keepFrameOnDesktop();
  if (!needsFrame()) return false;
  // Read before it is cleared: a dirty window is drawn whole, while a new page version alone lets
  // the presenter draw only what changed.
  bool whole = dirty;
  dirty = false;
  shownVersion = pc::displayState().version;
  return presenter->present(frame(), whole);
}

void GameWindow::showHelp(const std::string& text) {
  // Repeating the same text costs no redraw.
  if (text == helpText) return;
  helpText = text;
  dirty = true;
}

void GameWindow::showPanel(const std::vector<std::string>& lines) {
  if (lines == panelLines) return;
  panelLines = lines;
  dirty = true;
}

void GameWindow::showRoom(const std::string& room) {
  const std::string title =
      room.empty() ? windowTitle : std::string(windowTitle) + " - Room " + room;
  SDL_SetWindowTitle(window, title.c_str());
}

void GameWindow::printConsole(const std::string& text) {
  console.write(text);
  // The whole console is turned into an image again at each print; once filled, it is what frame()
  // shows while there is no mode.
  consolePixels = consoleImage(console);
  dirty = true;
}

// The Frame points at the page or the console image without copying it, so it must be used before
// either changes. Indices that get no colour stay black. For dimming, the mask removes the bit
// that each channel's shift drops into the channel below: 0x55FF55 becomes 0x2AFFAA, then
// 0x2A7F2A.
Frame GameWindow::frame() const {
  const pc::DisplayState& display = pc::displayState();
  Frame frame;
  frame.helpBar = helpBar;
  frame.help = helpText;
  frame.panel = panelLines;
  if (display.mode && !display.pages.empty()) {
    frame.width = display.mode->width;
    frame.height = display.mode->height;
    frame.pixels = &display.pages[static_cast<size_t>(display.visiblePage)];
    for (int i = 0; i < std::min(display.mode->colours, 256); ++i)
      frame.colours[static_cast<size_t>(i)] = pc::displayedColour(i);
  } else if (!consolePixels.empty()) {
    frame.width = consoleImageWidth;
    frame.height = consoleImageHeight;
    frame.pixels = &consolePixels;
    frame.colours[consoleForeground] = pc::standardColour(consoleForeground);
  }
  // Under the panel the picture is shown at half its brightness; the page is unchanged.
  if (!panelLines.empty())
    for (uint32_t& colour : frame.colours) colour = (colour >> 1) & 0x7F7F7F;
  return frame;
}

void GameWindow::toggleFullscreen() {
  bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // Has to precede the switch, after which the window would report its fullscreen place.
  if (!fullscreen) rememberWindowed();
  SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty = true;
}

void GameWindow::keepFrameOnDesktop() {
  // Windows knows the frame when the window opens; an X11 desktop tells it a little later.
  FrameBorders borders;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return;
  if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, &borders.bottom,
                               &borders.right) != 0 ||
      borders == knownBorders)
    return;
  // Borders already handled end the call above, so the window is fitted once per change of borders
  // and a later move by the player is not undone.
  knownBorders = borders;
  DesktopRect inside;
  SDL_GetWindowPosition(window, &inside.x, &inside.y);
  SDL_GetWindowSize(window, &inside.width, &inside.height);
  DesktopRect fitted = fitOnDesktop(inside, usableAreas(), borders);
  if (fitted == inside) return;
  SDL_SetWindowSize(window, fitted.width, fitted.height);
  SDL_SetWindowPosition(window, fitted.x, fitted.y);
}

void GameWindow::rememberWindowed() {
  SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
  SDL_GetWindowSize(window, &windowed.w, &windowed.h);
}

WindowPlacement GameWindow::placement() const {
  WindowPlacement now;
  now.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_Rect place = windowed;
  if (!now.fullscreen) {
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
  }
  // The mark is no real position, so x and y are left unset and the next start centres the window
  // again. The cast is needed because SDL defines the mark as unsigned.
  if (place.x != static_cast<int>(SDL_WINDOWPOS_CENTERED)) {
    now.x = place.x;
    now.y = place.y;
  }
  now.width = place.w;
  now.height = place.h;
  return now;
}

ModePoint GameWindow::modePoint(int x, int y) const {
  const pc::DisplayState& display = pc::displayState();
  if (!display.mode) return {};
  int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
  // Mouse positions come in window units, which differ from output pixels on a scaled display,
  // while the viewport is measured in output pixels.
  ModePoint pixel = windowToOutput(x, y, width, height, pixelWidth, pixelHeight);
  return outputToMode(viewport(pixelWidth, pixelHeight), pixel.x, pixel.y, display.mode->width,
                      display.mode->height);
}

int GameWindow::panelLineAt(int x, int y) const {
  int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
  ModePoint pixel = windowToOutput(x, y, width, height, pixelWidth, pixelHeight);
  // The leading :: picks the free function, which this method's name would otherwise hide. The
  // panel is laid out on the output itself, so no viewport is involved.
  return ::panelLineAt(pixelWidth, pixelHeight, panelLines, pixel.x, pixel.y);
}

void GameWindow::showPointer(bool shown) {
  // pointerShown starts at -1, which equals neither 0 nor 1, so the first call always reaches SDL.
  if (static_cast<int>(shown) == pointerShown) return;
  pointerShown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

double GameWindow::refreshRate() const {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  // SDL gives a negative index when it cannot tell the display, and a rate of 0 when that is
  // unknown; the first is replaced by display 0, the second by 60.
  if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0 && mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60.0;
}
