// Tab held changes only the real time: a 30-missile strike in the window prints every line
// in the same order, with the same contact times, hurried and at the game's own pace, and
// hurried it takes at most half the time; the speed calibration counts as many clock reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/sdl/sdl_host.h"
#include "pc/clock.h"
#include "pc/state.h"
#include "planning/plan_tables.h"
#include "strike/speed_calibration.h"
#include "strike/strike.h"
#include "tests/host/sdl/sdl_fixture.h"
#include "tests/strike/game_copy.h"
#include "tests/strike/strike_world.h"

namespace {

// The window's host that keeps every printed line and answers each wait for any key with
// Enter. The desktop's time of day differs from run to run, so it is put at a quarter past
// noon when the world map appears: both runs then start their flight at the same moment.
class RecordingWindow : public SdlHost {
 public:
  using SdlHost::SdlHost;
  std::vector<std::string> lines{""};

  double secondsSinceMidnight() override { return SdlHost::secondsSinceMidnight() + offset; }
  void service(double until, bool waitingForInput) override {
    const pc::DisplayState& display = pc::displayState();
    if (!mapSeen && display.mode && display.mode->mode == 9) {
      mapSeen = true;
      const double now = SdlHost::secondsSinceMidnight();
      offset = 12 * 3600 + 0.25 - now;
    }
    SdlHost::service(until, waitingForInput);
  }
  void textPrinted(int row, int column, const std::string& text, bool endLine) override {
    lines.back() += text;
    if (endLine) lines.emplace_back();
    SdlHost::textPrinted(row, column, text, endLine);
  }
  void inputAwaited(pc::InputWait kind) override {
    SdlHost::inputAwaited(kind);
    if (kind != pc::InputWait::key) return;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = window().windowId();
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&event);
  }

 private:
  double offset = 0;
  bool mapSeen = false;
};

// Twelve cities of each side and four neutral ones spread over the map; fifteen missiles a
// side, some at the same city (a second hit) and one at a neutral city.
void planThirtyMissiles() {
  createCityTable();
  createPlanTables();
  strike_test::clearWorld();
  for (int n = 1; n <= 12; ++n) {
    strike_test::placeCity(1, n, "Nato " + std::to_string(n), 30 + 23 * n, 15 + (n * 37) % 160,
                           100'000 * n + 7);
    strike_test::placeCity(2, n, "Wto " + std::to_string(n), 610 - 21 * n, 25 + (n * 53) % 150,
                           90'000 * n + 11);
  }
  for (int n = 1; n <= 4; ++n)
    strike_test::placeCity(3, n, "Neutral " + std::to_string(n), 250 + 40 * n, 60 + 25 * n,
                           50'000 * n + 3);
  for (int slot = 1; slot <= planSlots; ++slot) {
    const City& natoSite = cities(1, (slot - 1) % 12 + 1);
    const City& wtoSite = cities(2, (slot * 7) % 12 + 1);
    const bool neutral = slot == planSlots;
    strike_test::planMissile(1, slot, natoSite.x, natoSite.y + 4, neutral ? 3 : 2,
                             neutral ? 2 : (slot * 5) % 12 + 1);
    strike_test::planMissile(2, slot, wtoSite.x, wtoSite.y - 4, neutral ? 3 : 1,
                             neutral ? 4 : (slot * 7 + 3) % 12 + 1);
  }
}

struct WindowRun {
  std::vector<std::string> lines;
  double realSeconds = 0;
};

std::string sideBySide(const WindowRun& own, const WindowRun& hurried) {
  std::string text;
  for (size_t i = 0; i < std::max(own.lines.size(), hurried.lines.size()); ++i) {
    std::string left = i < own.lines.size() ? own.lines[i] : "";
    std::string right = i < hurried.lines.size() ? hurried.lines[i] : "";
    if (left.empty() && right.empty()) continue;
    text += (left == right ? "  " : "! ") + left +
            std::string(left.size() < 79 ? 79 - left.size() : 1, ' ') + "| " + right + "\n";
  }
  return text;
}

class SdlHurryLines : public SdlHostTest {
 protected:
  // A fresh window, hurried from the start or not, that runs `program`.
  template <class Program>
  WindowRun inTheWindow(bool hurried, Program program) {
    closeHost();
    pc::resetPcState();
    auto window = std::make_unique<RecordingWindow>(SdlHost::Config{});
    RecordingWindow& recorder = *window;
    host = std::move(window);
    pc::installHost(host.get());
    if (hurried) sendKey(SDLK_TAB);
    EXPECT_EQ(host->hurried(), hurried);
    const auto start = std::chrono::steady_clock::now();
    program();
    WindowRun run;
    run.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.lines = recorder.lines;
    return run;
  }
};

TEST_F(SdlHurryLines, AThirtyMissileStrikePrintsTheSameLinesInHalfTheTime) {
  strike_test::GameCopy game;
  auto strike = [] {
    planThirtyMissiles();
    pc::setScreenMode(8);  // as the planning screens leave it
    runStrike();
  };
  const WindowRun own = inTheWindow(false, strike);
  const WindowRun hurried = inTheWindow(true, strike);
  std::printf("%s", sideBySide(own, hurried).c_str());
  std::printf("The strike took %.1f real seconds at the game's pace, %.1f hurried\n",
              own.realSeconds, hurried.realSeconds);
  int contacts = 0;
  for (const std::string& line : own.lines)
    contacts += line.find("Contact at T +") != std::string::npos;
  EXPECT_EQ(contacts, 30);
  EXPECT_EQ(hurried.lines, own.lines) << sideBySide(own, hurried);
  EXPECT_LT(hurried.realSeconds, own.realSeconds / 2);
}

TEST_F(SdlHurryLines, TheSpeedCalibrationCountsTheSameHurried) {
  // The count depends on where in a tick of the PC's clock it starts (in a strike, the
  // ignition's end sets that), so each one starts a quarter into a tick: 1511 reads, far
  // from the 1481 and 1537 where the factor would round otherwise.
  auto counts = [&] {
    std::vector<int> found;
    for (int i = 0; i < 5; ++i) {
      const double ticks = host->secondsSinceMidnight() * pc::ticksPerSecond;
      const double toQuarter = (std::floor(ticks) + 1.25 - ticks) / pc::ticksPerSecond;
      host->service(host->monotonicSeconds() + toQuarter, false);
      found.push_back(calibrateSpeed());
    }
    return found;
  };
  const std::vector<int> own = counts();
  sendKey(SDLK_TAB);
  ASSERT_TRUE(host->hurried());
  const std::vector<int> hurried = counts();
  std::string figures;
  for (int f : own) figures += std::to_string(f) + " ";
  figures += "| hurried:";
  for (int f : hurried) figures += " " + std::to_string(f);
  std::printf("Calibration: %s\n", figures.c_str());
  RecordProperty("calibration", figures);
  EXPECT_EQ(hurried, own);
  EXPECT_EQ(std::vector<int>(5, own.front()), own) << "the count is the same every time";
}

}  // namespace
