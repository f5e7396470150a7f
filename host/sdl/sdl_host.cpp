#include "host/sdl/sdl_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <thread>

#include "host/common/doing_words.h"
#include "host/common/error_lines.h"
#include "host/sdl/pc_keys.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/utf8_path.h"
#include "pc/link.h"
#include "pc/screen.h"
#include "pc/state.h"

namespace {

constexpr int shortWaitMs = 3;
constexpr double clockReadInterval = 0.0005;
constexpr double shortestSleep = 0.001;
constexpr double pumpInterval = 0.001;
// The last texts the title and the main menu print before their waits, where the help
// line names the panel.
constexpr const char* titleCredit = "Vorhaxa: Skarnfeld by the Skarnfeld team";
constexpr const char* menuPrompt = "Enter number of option ";
// The titles of the network war's waits that Esc leaves: "Connecting to the server.",
// "Waiting for the WTO's plan", "Waiting for NATO's answer".
constexpr const char* connectingTitle = "Connecting to the server.";
constexpr const char* waitingTitle = "Waiting for ";
// The lines printed under those titles: the other player's presence and the room's code.
bool underLinkTitle(const std::string& text) {
  return text.rfind("The ", 0) == 0 || text.rfind("Room ", 0) == 0 ||
         text.find_first_not_of(' ') == std::string::npos;
}

// Two sentences of the help line or the panel, either of them empty.
std::string sentences(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return first + second;
  return first + (first.back() == '.' ? " " : ". ") + second;
}

// Seconds east of UTC at `moment`: the local time's fields against UTC's, within a day of
// each other (tm_gmtoff says the same, but not every C library has it).
long localUtcOffset(time_t moment) {
  tm local{}, utc{};
  localtime_r(&moment, &local);
  gmtime_r(&moment, &utc);
  int days = local.tm_year != utc.tm_year ? (local.tm_year > utc.tm_year ? 1 : -1)
                                          : local.tm_yday - utc.tm_yday;
  return days * 86400L + (local.tm_hour - utc.tm_hour) * 3600L + (local.tm_min - utc.tm_min) * 60L +
         (local.tm_sec - utc.tm_sec);
}

bool isShiftKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
      return true;
    default:
      return false;
  }
}

int mouseButtonIndex(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

SdlHost::SdlHost(const Config& config)
    : config(config),
      gameWindow(config.placement, config.help),
      panel(config.server,
            [] {
              char* text = SDL_GetClipboardText();
              std::string copied = text ? text : "";
              SDL_free(text);
              return copied;
            }),
      framePeriod(1.0 / gameWindow.refreshRate()) {
  if (config.speech) speech = DesktopSpeech::open();
  audioOutput.setVolume(config.volume, config.muted);
}

SdlHost::SdlHost() : SdlHost(Config{}) {}

SdlHost::~SdlHost() {
  if (speech) speech->finish();
  savePlacement();
  printer.finish();
}

void SdlHost::savePlacement() {
  if (config.settingsFile.empty()) return;
  try {
    saveClosingSettings(config.settingsFile, {gameWindow.placement(), config.volume, config.muted,
                                              config.helpSetting, config.server});
  } catch (const std::exception& error) {
    writeErrorLine(std::string("skarnfeld: the window's place is not remembered: ") + error.what());
  }
}

double SdlHost::realSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double SdlHost::monotonicSeconds() {
  return gameClock.now(realSeconds());
}

double SdlHost::secondsSinceMidnight() {
  // A read of the clock costs clockReadInterval of game time, as in the headless host: a
  // loop that spins on the clock makes as many passes as there, at any pace, and leaves
  // the core free.
  double game = monotonicSeconds();
  double real = realSeconds();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != offsetSecond) {
    // The local offset is read once a second, so a change of summer time shows at once.
    localOffset = localUtcOffset(now.tv_sec);
    offsetSecond = now.tv_sec;
  }
  long long desktopSecond = (static_cast<long long>(now.tv_sec) + localOffset) % 86400;
  double desktop = static_cast<double>(desktopSecond) + now.tv_nsec / 1e9;
  double seconds = timeOfDay.at(game, desktop, real);
  gameClock.reach(game + clockReadInterval);
  // The reads may run a moment ahead of the pace: a sleep of a few reads at once wakes late
  // by less than a read takes hurried, where each read's own sleep would fall behind.
  double wait = gameClock.realAt(game + clockReadInterval) - realSeconds();
  if (wait > shortestSleep) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  return seconds;
}

void SdlHost::tick() {
  double real = realSeconds();
  if (real >= nextFrame) frameWork(real);
}

bool SdlHost::frameWork(double real) {
  bool arrived = drainEvents();
  double now = monotonicSeconds();
  gameWindow.showHelp(helpDue(helpClock(real)));
  updatePanel();
  printer.closeIdleJob(now);
  const pc::DisplayState& display = pc::displayState();
  if (display.mode &&
      (display.mode->width != mappedWidth || display.mode->height != mappedHeight)) {
    // A new mode changes what the pointer's window position means in pixels.
    mappedWidth = display.mode->width;
    mappedHeight = display.mode->height;
    if (pointerX >= 0) movePointer(pointerX, pointerY);
  }
  gameWindow.showPointer(pc::mouseState().pointerShown);
  gameWindow.present();
  nextFrame += framePeriod;
  if (nextFrame <= real) nextFrame = real + framePeriod;
  return arrived;
}

void SdlHost::service(double until, bool waitingForInput) {
  waitFor(until, waitingForInput);
}

void SdlHost::waitFor(double until, bool waitingForInput) {
  if (speech)
    speech->settle(
        waitingForInput, awaited == pc::InputWait::line || awaited == pc::InputWait::pick,
        config.help && waitingForInput && awaited == pc::InputWait::key ? helpLine() : "");
  struct WaitEnd {
    double& end;
    ~WaitEnd() { end = -std::numeric_limits<double>::infinity(); }
  } inWait{waitEnd = until};
  bool arrived = false;
  for (;;) {
    double real = realSeconds();
    arrived |= real >= nextFrame ? frameWork(real) : drainEvents();
    if (config.link && config.link->deliver()) arrived = true;
    if (config.link && !config.link->lostSeat().empty()) {
      seatLost(config.link->lostSeat());
      arrived = true;
    }
    // The wait ends when its end falls due on the pace, which Tab may have changed since
    // the last pass: the game time is then the wait's end, hurried or not. It is measured
    // from the program's reading of the clock (which a test may move).
    // A wait for input takes up the real time only once the input came, or when nothing
    // but input can end it: a key-ended timed wait that runs out (the countdown's
    // seconds) keeps every moment the same on a machine that fell behind.
    if (waitingForInput && (arrived || std::isinf(until))) gameClock.takeUp(real);
    double game = gameClock.now(real);
    double now = monotonicSeconds();
    auto onGameTime = [&](double t) { return now == game ? t : game + (t - now); };
    gameWindow.showHelp(helpDue(helpClock(real)));
    updatePanel();
    if (now >= until || (waitingForInput && arrived)) return;
    if (real >= gameClock.realAt(onGameTime(until))) {
      gameClock.reach(onGameTime(until));
      return;
    }
    // Sleep until an event, the end of the wait, the printer's idle close, the help line
    // or, when something new was drawn, the next frame; game seconds pass faster hurried.
    double wake = std::min(printer.jobDeadline(), until);
    if (gameWindow.help().empty()) wake = std::min(wake, std::max(now, helpTime()));
    double wait = gameClock.realAt(onGameTime(wake)) - real;
    if (gameWindow.needsFrame()) wait = std::min(wait, nextFrame - real);
    // In whole milliseconds, held to a bound before the conversion: an endless wait
    // is simply woken now and then.
    int timeout = static_cast<int>(std::ceil(std::clamp(wait * 1000.0, 0.0, 1e6)));
    if (timeout <= shortWaitMs) {
      // A program polling for keys waits a moment between polls; sleeping through it
      // costs less than waiting on the event queue.
      SDL_Delay(static_cast<Uint32>(timeout));
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout)) arrived |= handleEvent(event);
  }
}

void SdlHost::waitRetrace() {
  // The retraces come a frame period of game time apart, so that a hurry shortens the
  // waits between them and never changes what the program does at each.
  double now = monotonicSeconds();
  // The next whole frame period; a time a rounding short of one counts as on it.
  double retrace = (std::floor(now / framePeriod + 1e-6) + 1) * framePeriod;
  if (retrace <= now) retrace += framePeriod;
  waitFor(retrace, false);
  // At the game's pace the retrace ends with its frame; hurried, frames keep the
  // display's own rate.
  double real = realSeconds();
  if (gameWindow.needsFrame() && (!gameClock.hurried() || real >= nextFrame)) frameWork(real);
}

void SdlHost::soundTone(double start, int frequency, double seconds, bool isBeep) {
  if (isBeep && speech) speech->beeped();
  RealTone tone = toneTimeline.place(gameClock.realTime(), start, seconds);
  audioOutput.queueTone(tone.start, frequency, tone.seconds);
}

double SdlHost::toneLead() {
  // The device's lead is real time; the program counts it on the game's clock.
  return audioOutput.lead() * gameClock.rate();
}

void SdlHost::consoleText(const std::string& text) {
  pc::Host::consoleText(text);
  gameWindow.printConsole(text);
}

void SdlHost::printLine(const std::string& text) {
  printer.printLine(text, monotonicSeconds());
}

bool SdlHost::mousePresent() {
  if (!config.mouse) return false;
  // The stand-in video drivers have no pointer device; every desktop has one.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  return name != "dummy" && name != "offscreen";
}

bool SdlHost::drainEvents() {
  // Asking the desktop for events costs a few system calls; a program that polls
  // the keyboard in a tight loop asks at most once a millisecond.
  double real = realSeconds();
  if (real - lastPump >= pumpInterval) {
    SDL_PumpEvents();
    lastPump = real;
  }
  bool arrived = false;
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    arrived |= handleEvent(event);
  }
  return arrived;
}

bool SdlHost::handleEvent(const SDL_Event& event) {
  bool input = dispatchEvent(event);
  if (input) {
    // The help line goes at the player's next input, and waits its time again.
    quietSince = monotonicSeconds();
    gameWindow.showHelp("");
  }
  return input;
}

bool SdlHost::dispatchEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      endAtOnce();
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) endAtOnce();
      // A window that loses the keyboard sees no release of Tab.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) gameClock.hurry(false, realSeconds());
      gameWindow.invalidate();
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      gameWindow.invalidate();
      return false;
    case SDL_KEYDOWN:
      return handleKeyDown(event.key);
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_TAB) gameClock.hurry(false, realSeconds());
      return false;
    case SDL_TEXTINPUT: {
      if (panel.shown()) {
        panelRequest(panel.type(event.text.text));
        return false;
      }
      std::string bytes = cp437FromUtf8(event.text.text);
      for (char c : bytes) pc::deliverKey(std::string(1, c));
      return !bytes.empty();
    }
    case SDL_MOUSEMOTION:
      movePointer(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = mouseButtonIndex(event.button.button);
      if (panel.shown()) {
        // A click on a line of the panel chooses it, as its key does.
        if (event.type == SDL_MOUSEBUTTONDOWN && button == 0)
          panelRequest(panel.click(gameWindow.panelLineAt(event.button.x, event.button.y)));
        return false;
      }
      if (button < 0) return false;
      movePointer(event.button.x, event.button.y);
      if (event.type == SDL_MOUSEBUTTONDOWN && clickAnswers(event.button)) return true;
      if (event.type == SDL_MOUSEBUTTONUP && button == 0 && swallowRelease) {
        swallowRelease = false;
        return false;
      }
      pc::deliverMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    default:
      return false;
  }
}

bool SdlHost::handleKeyDown(const SDL_KeyboardEvent& key) {
  SDL_Keycode code = key.keysym.sym;
  bool alt = key.keysym.mod & KMOD_ALT;
  // The window's own keys never reach the program.
  if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && alt)) {
    if (!key.repeat) gameWindow.toggleFullscreen();
    return false;
  }
  // F2 opens and closes the panel, which then takes every key but the window's own.
  if (code == SDLK_F2) {
    if (!key.repeat) {
      if (panel.shown())
        panel.hide();
      else
        panel.show();
    }
    return false;
  }
  if (panel.shown()) {
    panelRequest(panel.press(code, key.keysym.mod));
    return false;
  }
  if (code == SDLK_F12) {
    if (!key.repeat) takeScreenshot();
    return false;
  }
  // Held, Tab hurries the game's clock; no screen of the game reads Tab.
  if (code == SDLK_TAB) {
    gameClock.hurry(true, realSeconds());
    return false;
  }
  if (code == SDLK_r && (key.keysym.mod & KMOD_CTRL)) {
    if (!key.repeat && speech) speech->repeatScreen();
    return false;
  }
  // Ctrl+Up and Ctrl+Down walk the history of what was said; the game reads no Ctrl+arrow.
  if ((key.keysym.mod & KMOD_CTRL) && (code == SDLK_UP || code == SDLK_DOWN)) {
    if (key.repeat || !speech) return false;
    if (code == SDLK_UP)
      speech->repeatPrevious();
    else
      speech->repeatNext();
    return false;
  }
  if ((key.keysym.mod & KMOD_CTRL) && soundKey(code)) return false;
  // Shift, Ctrl or Alt alone, on the way to a capital or a window's key, leaves speech on.
  if (speech && !isShiftKey(code)) speech->playerTyped();
  if (isShiftKey(code)) {
    if (key.repeat) return false;
    pc::deliverShiftPress();
    return true;
  }
  std::string pcKey = pcKeyOf(code, key.keysym.mod);
  if (pcKey.empty()) return false;
  pc::deliverKey(pcKey);
  return true;
}

bool SdlHost::clickAnswers(const SDL_MouseButtonEvent& button) {
  if (!config.help || awaited != pc::InputWait::key || button.button != SDL_BUTTON_LEFT)
    return false;
  // Neither the press nor its release reaches the mouse driver, so no later pick sees it.
  pc::deliverKey("\r");
  swallowRelease = true;
  return true;
}

void SdlHost::panelRequest(FriendPanel::Request request) {
  // A game in a war already plays it on; the panel shows its room and where it stands.
  if (request == FriendPanel::Request::none || config.link) return;
  if (!config.startLink) {
    panel.say("This game cannot play a friend");
    return;
  }
  NetOptions options;
  options.host = request == FriendPanel::Request::host;
  options.join = options.host ? "" : panel.code();
  bool linkServer = false;  // a link names its own server, which goes before the one typed
  try {
    linkServer = !options.host && parseJoinTarget(options.join).server.has_value();
  } catch (const std::invalid_argument& error) {
    panel.say(error.what());
    return;
  }
  if (!linkServer) {
    if (panel.server().empty()) {
      panel.say("Type the server first: S");
      return;
    }
    options.server = panel.server();
  }
  if (std::string fault = netOptionsFault(options); !fault.empty()) {
    panel.say(fault);
    return;
  }
  try {
    config.startLink(options);
  } catch (const std::exception& error) {
    panel.say(error.what());
    return;
  }
  if (!panel.server().empty()) config.server = panel.server();
}

void SdlHost::roomMade(const std::string& room, const std::string& link) {
  gameWindow.showRoom(room);
  panel.showRoom(room, link);
}

std::string SdlHost::linkStatus() const {
  if (!config.link) return "";
  if (std::string trouble = config.link->trouble(); !trouble.empty())
    return sentences(trouble, "Esc on the waiting screen leaves the room");
  const auto where = [this]() -> std::string {
    if (pc::linkRoom().empty()) return "Connecting to the server";
    switch (pc::linkPresence()) {
      case pc::LinkPresence::waitingForOpponent:
        return "Waiting for the friend";
      case pc::LinkPresence::present:
      case pc::LinkPresence::away:
        return friendWhere();
      default:
        return "In the room";
    }
  };
  const std::string notice = config.link->notice();
  return sentences(where(), notice.empty() ? "Esc, then 3 at the menu, plays the war" : notice);
}

std::string SdlHost::friendWhere() const {
  if (!config.link) return "";
  switch (pc::linkPresence()) {
    case pc::LinkPresence::present: {
      const std::optional<protocol::Doing> doing = config.link->opponentDoing();
      return std::string("The friend is here") + (doing ? doingWords(*doing) : "");
    }
    case pc::LinkPresence::away:
      return "The friend is away";
    default:
      return "";
  }
}

void SdlHost::updatePanel() {
  if (!panel.shown()) {
    gameWindow.showPanel({});
    return;
  }
  if (config.link) panel.say(linkStatus());
  gameWindow.showPanel(panel.lines());
  // Said through the window's own voice, never the game's screen.
  const std::string news = panel.takeNews();
  if (speech && !news.empty()) speech->sayWindowText(news);
}

void SdlHost::linkSend(const std::string& json) {
  if (config.link) config.link->send(json);
}

void SdlHost::closeLink() {
  roomLeft = pc::linkRoom();
  config.link = nullptr;
  pc::setLinkSeat(0);
  pc::setLinkRoom("");
  pc::deliverLinkPresence(pc::LinkPresence::none, 0);
  gameWindow.showRoom("");
  panel.showRoom("", "");
  if (config.endLink) config.endLink();
}

bool SdlHost::linkLeft() {
  if (!config.link && linkEnd.empty()) return false;
  if (config.link) closeLink();
  linkEnd.clear();
  panel.say(roomLeft.empty() ? "Left the server. H or J plays a friend again"
                             : "Left room " + roomLeft + ". H or J plays a friend again");
  return true;
}

void SdlHost::seatLost(const std::string& reason) {
  closeLink();
  linkEnd = "The server refused the seat: " + reason;
  panel.say(sentences(linkEnd, "Esc on the waiting screen leaves the room"));
}

uint32_t SdlHost::linkEvent() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

void SdlHost::useLink(LinkChannel* link) {
  config.link = link;
  if (link && playingWar) link->playing(*playingWar);
}

void SdlHost::menuRead(std::optional<bool> inWar) {
  if (!inWar) return;
  playingWar = inWar;
  if (config.link) config.link->playing(*inWar);
}

void SdlHost::inputAwaited(pc::InputWait kind) {
  menuRead(menu.awaited(kind));
  awaited = kind;
  quietSince = monotonicSeconds();
  gameWindow.showHelp("");
}

std::string SdlHost::linkProblem() const {
  if (!config.link) return linkEnd;
  const std::string trouble = config.link->trouble();
  if (!trouble.empty()) return trouble;
  const std::string notice = config.link->notice();
  if (!notice.empty()) return notice;
  // That the friend is here the game's own waiting screens say; what they do is said here.
  if (pc::linkPresence() == pc::LinkPresence::present && !config.link->opponentDoing()) return "";
  return friendWhere();
}

// What the window says after a long wait of each kind; none at a pick, where clicks pick.
// First what keeps the war's link from going on, if anything.
std::string SdlHost::helpLine() const {
  const std::string problem = linkProblem();
  switch (awaited) {
    case pc::InputWait::key:
      return sentences(problem, lastPrinted == titleCredit
                                    ? "Press a key, or click, to go on. F2: play a friend"
                                    : "Press a key, or click, to go on");
    case pc::InputWait::line:
      return sentences(problem, lastPrinted == menuPrompt
                                    ? "Type your answer and press Enter. F2: play a friend"
                                    : "Type your answer and press Enter");
    case pc::InputWait::link:
      // The connecting screen and the waits for the other player are left by Esc.
      return linkScreen ? sentences(problem, "Esc: leave the room") : problem;
    default:
      return "";
  }
}

double SdlHost::helpTime() const {
  if (!config.help || helpLine().empty()) return std::numeric_limits<double>::infinity();
  return quietSince + helpDelay;
}

double SdlHost::helpClock(double real) {
  const double now = monotonicSeconds();
  const double ahead = gameClock.realTime().gameAt(real) - gameClock.now(real);
  return std::max(now, std::min(now + ahead, waitEnd));
}

std::string SdlHost::helpDue(double now) const {
  return now >= helpTime() ? helpLine() : "";
}

void SdlHost::movePointer(int windowX, int windowY) {
  pointerX = windowX;
  pointerY = windowY;
  ModePoint point = gameWindow.modePoint(windowX, windowY);
  pc::deliverMouseMove(point.x, point.y);
}

bool SdlHost::soundKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_m:
      config.muted = !config.muted;
      break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      config.volume = std::max(0, config.volume - volumeStep);
      config.muted = false;
      break;
    case SDLK_PLUS:
    case SDLK_EQUALS:  // the plus of most keyboards, without Shift
    case SDLK_KP_PLUS:
      config.volume = std::min(100, config.volume + volumeStep);
      config.muted = false;
      break;
    default:
      return false;
  }
  audioOutput.setVolume(config.volume, config.muted);
  if (config.muted) {
    std::printf("Sound muted\n");
  } else {
    std::printf("Volume %d%%\n", config.volume);
  }
  std::fflush(stdout);
  return true;
}

void SdlHost::takeScreenshot() {
  try {
    std::string name = saveScreenshot(".");
    std::printf("Screenshot %s\n", utf8Of(std::filesystem::current_path() / name).c_str());
    std::fflush(stdout);
  } catch (const std::runtime_error& error) {
    writeErrorLine(std::string("Screenshot failed: ") + error.what());
  }
}

void SdlHost::endAtOnce() {
  // Closing the window ends the program: the printout so far still goes to the queue.
  savePlacement();
  printer.finish();
  SDL_Quit();
  std::exit(0);
}

void SdlHost::textPrinted(int row, int column, const std::string& text, bool endLine) {
  lastPrinted = text;
  if (text == connectingTitle || text.rfind(waitingTitle, 0) == 0)
    linkScreen = true;
  else if (!underLinkTitle(text))
    linkScreen = false;
  menuRead(menu.printed(text));
  if (speech) speech->printed(row, column, text, endLine);
}

void SdlHost::lineEdited(char character, bool erased) {
  menu.edited(character, erased);
  if (speech) speech->edited(character, erased);
}
