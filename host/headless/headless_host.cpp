#include "host/headless/headless_host.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>

#include "host/common/line_feed.h"
#include "host/common/menu_watch.h"
#include "host/common/png_image.h"
#include "host/common/screen_text.h"
#include "host/common/text_console.h"
#include "host/headless/headless_script.h"
#include "pc/clock.h"
#include "pc/errors.h"
#include "pc/screen.h"
#include "pc/state.h"

namespace {

// Virtual time one poll of the clock costs, so that polling loops come to an end.
constexpr double pollCost = 0.0005;
constexpr double retraceRate = 60.0;
// While the game waits for the other machine, virtual time follows real time in slices
// of this many seconds, so the run neither races to its limit nor stops.
constexpr double linkSlice = 0.01;

// One piece of input waiting to reach the PC.
struct InputEvent {
  enum Kind { keyPress, shiftPress, mouseMove, mouseClick } kind;
  std::string key;
  int x = 0, y = 0;
};

// An `on` item in force: its action is carried out whenever its text appears.
struct Trigger {
  std::string text;
  ScriptItem action;
  std::optional<uint64_t> firedAt;  // the screen's stamp when it last fired
};

struct FileFault {
  std::string operation, name;
  int number, times;
};

const char* waitName(pc::InputWait kind) {
  switch (kind) {
    case pc::InputWait::key:
      return "key";
    case pc::InputWait::line:
      return "line";
    case pc::InputWait::pick:
      return "pick";
    case pc::InputWait::link:
      return "link";
    case pc::InputWait::none:
      break;
  }
  return "none";
}

}  // namespace

struct HeadlessHost::Impl {
  Options options;
  double now = 0;
  uint64_t retraces = 0;

  std::deque<InputEvent> pending;  // typed but not yet in the type-ahead buffer
  uint64_t inputEvents = 0;        // events delivered to the PC so far

  std::vector<ScriptItem> script;
  size_t next = 0;            // the current item
  double lastItemTime = 0;    // when the item before it was carried out
  std::optional<double> due;  // set when `after` times the current item
  std::vector<Trigger> triggers;
  MenuWatch menu;  // tells the link when the game goes into the network war and back

  bool screenCached = false;
  uint64_t screenVersion = 0, consoleVersion = 0;
  std::string screenText;
  TextConsole console;  // what the screen shows before any mode is set

  pc::InputWait awaited = pc::InputWait::none;
  std::optional<double> keyWaitStart;  // when the program began to wait for any key

  std::vector<ToneRecord> tones;
  std::vector<std::string> printerLines;
  std::vector<FileFault> fileFaults;
  int printerFault = 0, printerFaultTimes = 0;
  OperationCounter fileCounter, printerCounter;
  std::vector<FileOperationRun> fileRuns;
  std::ofstream soundLog, printerLog, waitsLog;

  LineFeed lineFeed{[this](const Announcement& a) { recordAnnouncement(a); }};
  std::vector<Announcement> announcements;
  std::ofstream speechLog;

  explicit Impl(Options opts)
      : options(std::move(opts)),
        fileCounter(options.failFile),
        printerCounter(options.failPrinter) {
    if (options.outDir.empty()) return;
    std::filesystem::create_directories(options.outDir);
    // Binary, so that the runner writes the same bytes on every system.
    soundLog.open(outPath("sound.log"), std::ios::trunc | std::ios::binary);
    printerLog.open(outPath("printer.txt"), std::ios::trunc | std::ios::binary);
    speechLog.open(outPath("speech.txt"), std::ios::trunc | std::ios::binary);
    waitsLog.open(outPath("waits.log"), std::ios::trunc | std::ios::binary);
    if (!soundLog || !printerLog || !speechLog || !waitsLog)
      throw std::runtime_error("cannot write to " + options.outDir);
  }

  void recordAnnouncement(const Announcement& announcement) {
    if (options.keepAnnouncements) announcements.push_back(announcement);
    if (speechLog.is_open()) speechLog << speechFileText(announcement);
  }

  std::string outPath(const std::string& name) const {
    return (std::filesystem::path(options.outDir) / name).string();
  }

  // Grows with every change of the display or the console.
  uint64_t screenStamp() const { return pc::displayState().version + console.version(); }

  // The text the screen shows: the text console until a mode is set.
  std::string shownText() const {
    return pc::displayState().mode ? visibleScreenText() : console.text();
  }

  // Screen text, decoded again only after the display or the console changed.
  bool screenContains(const std::string& text) {
    uint64_t version = pc::displayState().version;
    if (!screenCached || version != screenVersion || console.version() != consoleVersion) {
      screenText = shownText();
      screenVersion = version;
      consoleVersion = console.version();
      screenCached = true;
    }
    return screenText.find(text) != std::string::npos;
  }

  void deliverPending() {
    while (!pending.empty()) {
      const InputEvent& event = pending.front();
      switch (event.kind) {
        case InputEvent::keyPress:
          if (pc::keyboardState().buffer.size() >= pc::typeAheadCapacity) return;  // wait for room
          pc::deliverKey(event.key);
          break;
        case InputEvent::shiftPress:
          pc::deliverShiftPress();
          break;
        case InputEvent::mouseMove:
          pc::deliverMouseMove(event.x, event.y);
          break;
        case InputEvent::mouseClick:
          pc::deliverMouseButton(0, true);
          pc::deliverMouseButton(0, false);
          break;
      }
      ++inputEvents;
      pending.pop_front();
    }
  }

  void queueText(const std::string& text) {
    for (char c : text) pending.push_back({InputEvent::keyPress, std::string(1, c)});
  }

  // Script stepping. `after` items are folded into the due time of the item after them;
  // `on` items take effect as soon as the script reaches them.
  bool scriptDone() const { return next >= script.size(); }
  bool timedItemWaiting() const { return due && !scriptDone(); }

  void takeAfters() {
    double delay = 0;
    bool timed = false;
    for (; !scriptDone(); ++next) {
      const ScriptItem& item = script[next];
      if (item.kind == ScriptKind::on) {
        triggers.push_back({item.text, item.then.front(), std::nullopt});
      } else if (item.kind == ScriptKind::after) {
        delay += item.seconds;
        timed = true;
      } else {
        break;
      }
    }
    due.reset();
    if (timed) due = lastItemTime + delay;
  }

  void finishItem() {
    lastItemTime = now;
    ++next;
    takeAfters();
  }

  void perform(const ScriptItem& item, HeadlessHost& self) {
    switch (item.kind) {
      case ScriptKind::type:
      case ScriptKind::line:
        queueText(item.text);
        break;
      case ScriptKind::key:
        pending.push_back({InputEvent::keyPress, item.text});
        break;
      case ScriptKind::shift:
        pending.push_back({InputEvent::shiftPress, ""});
        break;
      case ScriptKind::mouse:
        pending.push_back({InputEvent::mouseMove, "", item.x, item.y});
        break;
      case ScriptKind::click:
        pending.push_back({InputEvent::mouseClick, ""});
        break;
      case ScriptKind::shot:
        if (!options.outDir.empty()) self.writeShot(outPath(item.text + ".png"));
        break;
      case ScriptKind::expect:
      case ScriptKind::after:
      case ScriptKind::on:
        break;
    }
  }

  void carryOut(const ScriptItem& item, HeadlessHost& self) {
    perform(item, self);
    finishItem();
  }

  // The first `on` whose text is shown fires, unless nothing was drawn since it last
  // fired: the same box still waiting is answered once, a box shown again is answered again.
  bool fireTrigger(HeadlessHost& self) {
    for (Trigger& trigger : triggers) {
      if (!screenContains(trigger.text) || trigger.firedAt == screenStamp()) continue;
      trigger.firedAt = screenStamp();
      perform(trigger.action, self);
      return true;
    }
    return false;
  }

  // Carries out the timed items that are due now. Returns whether an action was done.
  bool fireDue(HeadlessHost& self) {
    bool acted = false;
    while (timedItemWaiting() && *due <= now) {
      const ScriptItem& item = script[next];
      if (item.kind == ScriptKind::expect) {
        due.reset();  // from now on an ordinary expect, checked whenever the program waits
        if (!screenContains(item.text)) break;
        finishItem();
      } else {
        carryOut(item, self);
        acted = true;
      }
    }
    if (acted) deliverPending();  // timed input arrives on time, even in a busy loop
    return acted;
  }

  // The program waits for input: every satisfied expect is passed, then at most one
  // action is carried out. Nothing happens while typed keys are still on their way.
  bool waitMoment(HeadlessHost& self, bool mayAct) {
    if (!pending.empty()) return false;
    while (!scriptDone() && !due && script[next].kind == ScriptKind::expect &&
           screenContains(script[next].text))
      finishItem();
    if (mayAct && fireTrigger(self)) return true;
    if (!mayAct || scriptDone() || due || script[next].kind == ScriptKind::expect) return false;
    carryOut(script[next], self);
    return true;
  }

  bool deliverLink() { return options.link && options.link->deliver(); }
  // The game went into the network war or back to its menu: the link tells the other player.
  void menuRead(std::optional<bool> inWar) {
    if (inWar && options.link) options.link->playing(*inWar);
  }
  bool awaitingLink() const { return options.link && awaited == pc::InputWait::link; }

  // Ends the run with the clock at the limit.
  [[noreturn]] void stopAtLimit() {
    now = std::max(now, options.limitSeconds);
    bool unmetExpect = !scriptDone() && script[next].kind == ScriptKind::expect &&
                       !screenContains(script[next].text);
    throw HeadlessStop{unmetExpect ? 4 : 3};
  }

  // Lets virtual time pass up to `target`, carrying out timed items on the way.
  void advanceTo(double target, HeadlessHost& self) {
    while (timedItemWaiting() && *due <= std::min(target, options.limitSeconds)) {
      now = std::max(now, *due);
      fireDue(self);
    }
    if (target > options.limitSeconds) stopAtLimit();
    now = std::max(now, target);
  }
};

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}
HeadlessHost::HeadlessHost(Options options) : impl(new Impl(std::move(options))) {}
HeadlessHost::~HeadlessHost() {
  delete impl;
}

void HeadlessHost::setScript(const std::string& scriptText) {
  impl->script = parseScript(scriptText);
  impl->triggers.clear();
  impl->next = 0;
  impl->lastItemTime = impl->now;
  impl->takeAfters();
}

void HeadlessHost::beginRun() {
  impl->screenCached = false;
  impl->awaited = pc::InputWait::none;
  if (impl->options.link) impl->options.link->attach();
  impl->lineFeed = LineFeed([s = impl](const Announcement& a) { s->recordAnnouncement(a); });
  impl->console.clear();
  for (Trigger& trigger : impl->triggers) trigger.firedAt.reset();
}

void HeadlessHost::finishRun() {
  impl->lineFeed.finish();
  impl->soundLog.flush();
  impl->printerLog.flush();
  impl->speechLog.flush();
  impl->waitsLog.flush();
}

bool HeadlessHost::scriptFinished() const {
  return impl->scriptDone() && impl->pending.empty();
}

void HeadlessHost::queueKeys(const std::string& text) {
  impl->queueText(text);
}
void HeadlessHost::queueKey(const std::string& key) {
  impl->pending.push_back({InputEvent::keyPress, key});
}
void HeadlessHost::queueShiftPress() {
  impl->pending.push_back({InputEvent::shiftPress, ""});
}
void HeadlessHost::moveMouse(int x, int y) {
  impl->pending.push_back({InputEvent::mouseMove, "", x, y});
}
void HeadlessHost::clickMouse() {
  impl->pending.push_back({InputEvent::mouseClick, ""});
}

void HeadlessHost::failFileOperation(const std::string& operation, const std::string& name,
                                     int number, int times) {
  impl->fileFaults.push_back({operation, name, number, times});
}

void HeadlessHost::failPrinter(int number, int times) {
  impl->printerFault = number;
  impl->printerFaultTimes = times;
}

const std::vector<ToneRecord>& HeadlessHost::tones() const {
  return impl->tones;
}
const std::vector<std::string>& HeadlessHost::printerLines() const {
  return impl->printerLines;
}
std::string HeadlessHost::screenText() const {
  return impl->shownText();
}
bool HeadlessHost::screenShows(const std::string& text) {
  return impl->screenContains(text);
}
uint64_t HeadlessHost::retraces() const {
  return impl->retraces;
}
const std::vector<Announcement>& HeadlessHost::announcements() const {
  return impl->announcements;
}
int64_t HeadlessHost::fileOperations() const {
  return impl->fileCounter.operations();
}
int64_t HeadlessHost::printerLinesTried() const {
  return impl->printerCounter.operations();
}
const std::vector<FileOperationRun>& HeadlessHost::fileOperationRuns() const {
  return impl->fileRuns;
}

void HeadlessHost::writeShot(const std::string& path) const {
  const pc::DisplayState& display = pc::displayState();
  if (display.mode) {
    std::vector<uint32_t> palette;
    for (int index = 0; index < display.mode->colours; ++index)
      palette.push_back(pc::displayedColour(index));
    writeIndexedPng(path, display.mode->width, display.mode->height, palette,
                    display.pages[display.visiblePage]);
  } else {
    // Before the first mode change the screen is an empty 80 x 25 text screen.
    writeIndexedPng(path, 640, 200, {0x000000}, std::vector<uint8_t>(640 * 200, 0));
  }
  std::filesystem::path textPath(path);
  textPath.replace_extension(".txt");
  std::ofstream text(textPath, std::ios::binary | std::ios::trunc);
  text << impl->shownText();
  if (!text) throw std::runtime_error("cannot write " + textPath.string());
}

double HeadlessHost::monotonicSeconds() {
  return impl->now;
}

double HeadlessHost::secondsSinceMidnight() {
  return std::fmod(impl->options.startTimeOfDay + impl->now, 86400.0);
}

void HeadlessHost::setTimeOfDay(double seconds) {
  impl->options.startTimeOfDay = seconds - impl->now;
}

void HeadlessHost::service(double until, bool waitingForInput) {
  Impl& s = *impl;
  s.lineFeed.settle(waitingForInput);
  uint64_t eventsBefore = s.inputEvents;
  bool linked = s.deliverLink();
  s.deliverPending();
  for (;;) {
    bool acted = s.fireDue(*this);
    if (waitingForInput) acted = s.waitMoment(*this, !acted) || acted;
    s.deliverPending();
    if (waitingForInput && (s.inputEvents != eventsBefore || linked)) return;
    if (waitingForInput && acted) continue;  // the program still waits: the next moment
    std::optional<double> answerAt;
    if (waitingForInput && s.keyWaitStart && s.options.answerKeyWaits)
      answerAt = *s.keyWaitStart + *s.options.answerKeyWaits;
    if (answerAt && s.now >= *answerAt) {
      s.keyWaitStart.reset();
      s.pending.push_back({InputEvent::keyPress, "\r"});
      s.deliverPending();
      return;
    }
    if (s.now >= until) return;
    double wakeAt = answerAt ? std::min(until, *answerAt) : until;
    if (s.timedItemWaiting()) wakeAt = std::min(wakeAt, *s.due);
    if (s.awaitingLink()) {
      // The other machine answers in real time, however long the wait.
      double slice = std::min(wakeAt, s.now + linkSlice);
      if (slice > s.options.limitSeconds) s.stopAtLimit();
      s.options.link->await(slice - s.now);
      s.now = slice;
      linked = s.deliverLink();
      continue;
    }
    // Waiting for ever with nothing left in the script to end the wait jumps to the limit.
    if (wakeAt > s.options.limitSeconds) s.stopAtLimit();
    s.now = std::max(s.now, wakeAt);
  }
}

void HeadlessHost::tick() {
  impl->advanceTo(impl->now + pollCost, *this);
}

void HeadlessHost::waitRetrace() {
  impl->lineFeed.settle(false);
  double frame = std::floor(impl->now * retraceRate) + 1;
  if (frame / retraceRate <= impl->now) frame += 1;
  ++impl->retraces;
  impl->advanceTo(frame / retraceRate, *this);
}

void HeadlessHost::soundTone(double start, int frequency, double seconds, bool isBeep) {
  double ticks = seconds * pc::ticksPerSecond;
  if (impl->options.keepTones) impl->tones.push_back({start, frequency, ticks, isBeep});
  if (!impl->soundLog.is_open()) return;
  char line[96];
  std::snprintf(line, sizeof line, "%.6f %d %.4f%s\n", start, frequency, ticks,
                isBeep ? " beep" : "");
  impl->soundLog << line;
}

void HeadlessHost::printLine(const std::string& text) {
  if (int number = impl->printerCounter.count()) throw pc::RuntimeError(number);
  if (impl->printerFaultTimes > 0) {
    --impl->printerFaultTimes;
    throw pc::RuntimeError(impl->printerFault);
  }
  impl->printerLines.push_back(text);
  if (impl->printerLog.is_open()) impl->printerLog << text << '\n';
}

void HeadlessHost::consoleText(const std::string& text) {
  impl->console.write(text);
  std::fputs(text.c_str(), stderr);
}

int HeadlessHost::fileFault(const std::string& operation, const std::string& name) {
  // "openWrite" asks about the open just counted; it is no operation of its own.
  if (operation != "openWrite") {
    int number = impl->fileCounter.count();
    std::vector<FileOperationRun>& runs = impl->fileRuns;
    if (runs.empty() || runs.back().operation != operation || runs.back().name != name)
      runs.push_back({impl->fileCounter.operations(), operation, name});
    if (number) return number;
  }
  for (auto fault = impl->fileFaults.begin(); fault != impl->fileFaults.end(); ++fault) {
    if (fault->operation != operation || (!fault->name.empty() && fault->name != name)) continue;
    int number = fault->number;
    if (--fault->times <= 0) impl->fileFaults.erase(fault);
    return number;
  }
  return 0;
}

std::optional<double> HeadlessHost::fixedSeed() {
  return impl->options.seed;
}
bool HeadlessHost::mousePresent() {
  return impl->options.mouse;
}

void HeadlessHost::textPrinted(int row, int column, const std::string& text, bool endLine) {
  impl->lineFeed.printed(row, column, text, endLine);
  impl->menuRead(impl->menu.printed(text));
}
void HeadlessHost::lineEdited(char character, bool erased) {
  impl->lineFeed.edited(character, erased);
  impl->menu.edited(character, erased);
}

void HeadlessHost::linkSend(const std::string& json) {
  if (impl->options.link) impl->options.link->send(json);
}

void HeadlessHost::inputAwaited(pc::InputWait kind) {
  impl->menuRead(impl->menu.awaited(kind));
  impl->awaited = kind;
  impl->keyWaitStart.reset();
  if (kind == pc::InputWait::key) impl->keyWaitStart = impl->now;
  if (!impl->waitsLog.is_open()) return;
  char line[64];
  std::snprintf(line, sizeof line, "%.6f %s\n", impl->now, waitName(kind));
  impl->waitsLog << line;
}
