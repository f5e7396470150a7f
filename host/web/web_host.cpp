#include "host/web/web_host.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/console_image.h"
#include "host/common/cp437.h"
#include "host/web/web_bridge.h"
#include "pc/screen.h"
#include "pc/state.h"

namespace {

constexpr double framePeriod = 1.0 / 60;
// The longest the page goes without its turn while the program computes or polls.
constexpr double longestBusy = 1.0 / 60;
// A read of the clock costs this much game time, as in the other hosts: a loop that
// spins on the clock makes as many passes at any pace.
constexpr double clockReadInterval = 0.0005;

// The host's own file work uses the C library: C++ streams and std::filesystem would
// bring the C++ locales and much else into the download.
std::string fileContents(const std::string& path) {
  std::string contents;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      contents.append(buffer, got);
    std::fclose(in);
  }
  return contents;
}

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void writeFile(const std::string& path, const std::string& contents) {
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(contents.data(), 1, contents.size(), out);
    std::fclose(out);
  }
}

// The names of the files in a folder, without "." and "..".
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

// RGBA bytes of 0xRRGGBB as one little-endian word.
uint32_t rgbaWord(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

WebHost::WebHost(LinkChannel& link)
    : link(link), started(emscripten_get_now() / 1000.0), mouse(web_mouse_present() != 0) {
  double urlSeed = web_url_seed();
  if (!std::isnan(urlSeed)) seed = urlSeed;
}

double WebHost::realSeconds() const {
  return emscripten_get_now() / 1000.0 - started;
}

double WebHost::monotonicSeconds() {
  return gameClock.now(realSeconds());
}

double WebHost::secondsSinceMidnight() {
  // A seeded run starts its day at noon, as the headless runner's does. The time of day
  // runs with the game's clock: ahead of the browser's by what hurries gained.
  double game = monotonicSeconds();
  double seconds = seed ? std::fmod(12 * 3600.0 + game, 86400.0)
                        : timeOfDay.at(game, web_local_seconds(), realSeconds());
  gameClock.reach(game + clockReadInterval);
  // The page's turns come with the frames (tick), so the read's cost is waited out here.
  while (realSeconds() < gameClock.realAt(game + clockReadInterval)) {
  }
  return seconds;
}

bool WebHost::takeInput() {
  bool arrived = false;
  WebInput input;
  while (nextWebInput(input)) {
    switch (static_cast<WebInputKind>(input.kind)) {
      case WebInputKind::text:
        for (char c : cp437FromUtf8(input.text)) pc::deliverKey(std::string(1, c));
        break;
      case WebInputKind::pcKey: {
        std::string key(1, static_cast<char>(input.values[0]));
        if (input.values[0] == 0) key += static_cast<char>(input.values[1]);
        pc::deliverKey(key);
        break;
      }
      case WebInputKind::shift:
        pc::deliverShiftPress();
        break;
      case WebInputKind::mouseMove:
        pc::deliverMouseMove(input.values[0], input.values[1]);
        break;
      case WebInputKind::mouseButton:
        pc::deliverMouseButton(input.values[0], input.values[1] != 0);
        break;
      case WebInputKind::restart:
        restartAsked = true;
        continue;
      case WebInputKind::none:
        continue;
    }
    arrived = true;
  }
  return arrived;
}

bool WebHost::takeArrivals() {
  const bool input = takeInput();
  // Here, where the link is served anyway, rather than in the game's print and wait calls.
  if (menuRead) link.playing(*menuRead);
  menuRead.reset();
  return link.deliver() || input;
}

void WebHost::present() {
  speech.present();
  const pc::DisplayState& display = pc::displayState();
  if (pc::mouseState().pointerShown != (pointerShown == 1)) {
    pointerShown = pc::mouseState().pointerShown;
    web_show_pointer(pointerShown);
  }
  if (display.version == shownVersion && console.version() == shownConsole) return;
  shownVersion = display.version;
  shownConsole = console.version();
  bool noMode = !display.mode || display.pages.empty();
  if (noMode && !console.text().empty()) {
    // Before the first mode the page shows what was printed on the PC's text console.
    std::vector<uint8_t> image = consoleImage(console);
    uint32_t ink = rgbaWord(pc::standardColour(consoleForeground)), black = rgbaWord(0);
    rgba.resize(image.size());
    for (size_t i = 0; i < image.size(); ++i) rgba[i] = image[i] ? ink : black;
    shownPixels.clear();
    web_present(reinterpret_cast<const uint8_t*>(rgba.data()), consoleImageWidth,
                consoleImageHeight, 0, consoleImageHeight - 1);
    return;
  }
  if (noMode) {
    // Before the first mode the screen is a black 640 x 200 page, as in the runner's shots.
    rgba.assign(640 * 200, rgbaWord(0));
    shownPixels.clear();
    web_present(reinterpret_cast<const uint8_t*>(rgba.data()), 640, 200, 0, 199);
    return;
  }
  const pc::ModeInfo& mode = *display.mode;
  const std::vector<uint8_t>& page = display.pages[display.visiblePage];
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = rgbaWord(i < mode.colours ? pc::displayedColour(i) : 0);
  // Only the band of rows that changed is converted and drawn; a new palette or size
  // redraws the whole page.
  static uint32_t shownColours[256];
  int top = 0, bottom = mode.height - 1;
  size_t size = static_cast<size_t>(mode.width) * mode.height;
  if (shownPixels.size() == size && rgba.size() == size &&
      std::memcmp(colours, shownColours, sizeof colours) == 0) {
    auto rowDiffers = [&](int y) {
      size_t at = static_cast<size_t>(y) * mode.width;
      return std::memcmp(&page[at], &shownPixels[at], mode.width) != 0;
    };
    while (top <= bottom && !rowDiffers(top)) ++top;
    while (bottom >= top && !rowDiffers(bottom)) --bottom;
    if (top > bottom) return;
  }
  std::memcpy(shownColours, colours, sizeof colours);
  rgba.resize(size);
  for (size_t i = static_cast<size_t>(top) * mode.width; i < (bottom + 1ull) * mode.width; ++i)
    rgba[i] = colours[page[i]];
  shownPixels = page;
  web_present(reinterpret_cast<const uint8_t*>(rgba.data()), mode.width, mode.height, top, bottom);
}

void WebHost::frameWork(double now) {
  if (now >= nextFrame) {
    present();
    nextFrame += framePeriod;
    if (nextFrame <= now) nextFrame = now + framePeriod;
  }
  if (now - lastYield >= longestBusy) {
    web_wait(0, 0);
    lastYield = realSeconds();
  }
}

void WebHost::tick() {
  frameWork(realSeconds());
}

void WebHost::service(double until, bool waitingForInput) {
  const double pause = waitingForInput ? 0 : std::max(0.0, until - monotonicSeconds());
  speech.settle(waitingForInput, pause);
  serve(until, waitingForInput);
}

void WebHost::serve(double until, bool waitingForInput) {
  bool arrived = false;
  for (;;) {
    arrived |= takeArrivals();
    // Frames and the page's turns go by real time, the wait by the game's: a hurry
    // begun or ended during the wait wakes it, and it is measured anew.
    double now = realSeconds();
    if (now >= nextFrame) {
      present();
      nextFrame = now + framePeriod;
    }
    // The wait ends when its end falls due on the pace: the game time is then its end.
    if (now >= gameClock.realAt(until)) gameClock.reach(until);
    // A wait for input takes up the real time only once the input came, or when nothing
    // but input can end it: a key-ended timed wait that runs out (the countdown's
    // seconds) keeps every moment the same on a machine that fell behind. A seeded run
    // takes up whole seconds, so that all that follows the player's last input is the
    // same in every run, hurried or not.
    if (waitingForInput && (arrived || std::isinf(until))) gameClock.takeUp(now, seed ? 1.0 : 0.0);
    if (gameClock.now(now) >= until || (waitingForInput && arrived)) {
      if (now - lastYield >= longestBusy) {
        web_wait(0, 0);
        lastYield = realSeconds();
      }
      return;
    }
    // Sleep until the end of the wait or input; a page changed since the last frame
    // is shown at the next frame's time.
    double wake = gameClock.realAt(until);
    if (pc::displayState().version != shownVersion) wake = std::min(wake, nextFrame);
    double milliseconds = std::isinf(wake) ? -1.0 : std::max(0.0, (wake - now) * 1000.0);
    const bool shown =
        pc::displayState().version == shownVersion && console.version() == shownConsole;
    web_wait(milliseconds, waitingForInput ? (shown ? 1 : 2) : 0);
    lastYield = realSeconds();
  }
}

void WebHost::waitRetrace() {
  // A retrace is a frame's pause for the speech, however late this one comes.
  speech.settle(false, framePeriod);
  double now = realSeconds();
  // The retraces come a frame period of game time apart, so that a hurry shortens the
  // waits between them and never changes what the program does at each.
  double game = gameClock.now(now);
  // The next whole frame period; a time a rounding short of one counts as on it.
  double retrace = (std::floor(game / framePeriod + 1e-6) + 1) * framePeriod;
  if (retrace <= game) retrace += framePeriod;
  serve(retrace, false);
}

void WebHost::soundTone(double start, int frequency, double seconds, bool /*isBeep*/) {
  RealTone tone = toneTimeline.place(gameClock.realTime(), start, seconds);
  web_tone(started + tone.start, frequency, tone.seconds);
}

void WebHost::inputAwaited(pc::InputWait kind) {
  // The page offers its help line and takes a click for a key by what the game waits for.
  web_input_awaited(static_cast<int>(kind));
  if (std::optional<bool> inWar = menu.awaited(kind)) menuRead = inWar;
}

void WebHost::printLine(const std::string& text) {
  web_print_line(utf8FromCp437(text).c_str());
}

void WebHost::fileWritten(const std::string& /*name*/) {
  if (!storage) return;
  if (!web_storage_sync()) {
    storage = false;
    web_notice("The browser stopped storing the Top 10: it is kept for this session only.");
  }
}

void WebHost::prepareGameFolder(const std::string& dataFolder, const std::string& gameFolder) {
  // With ASYNCIFY an fsync in the folder also writes it to the browser's storage, so the
  // atomic replace is stored as it happens; fileWritten covers files written otherwise.
  storage = web_storage_open(gameFolder.c_str()) != 0;
  if (!storage) {
    mkdir(gameFolder.c_str(), 0777);  // already there unless the page could not make it
    web_notice("The browser refuses to store data: the Top 10 is kept for this session only.");
  }
  // The game's data is copied in only where it differs, so the stored folder stays unchanged.
  for (const std::string& name : folderEntries(dataFolder)) {
    std::string target = gameFolder + "/" + name;
    std::string contents = fileContents(dataFolder + "/" + name);
    if (fileExists(target) && fileContents(target) == contents) continue;
    writeFile(target, contents);
  }
  if (storage && !web_storage_sync()) storage = false;
  chdir(gameFolder.c_str());
}

void WebHost::consoleText(const std::string& text) {
  pc::Host::consoleText(text);
  console.write(text);
}

void WebHost::waitForRestart() {
  speech.finish();
  restartAsked = false;
  while (!restartAsked) {
    web_wait(-1, 1);
    takeInput();
  }
  // The next run starts with a fresh display whose versions count from the start again.
  shownVersion = ~uint64_t{0};
  shownPixels.clear();
  console.clear();
}
