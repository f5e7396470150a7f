// A long session: 200 one-player wars in a row in one run of the headless host, each
// played by a seeded random player. The process's memory must stay flat and the Top 10
// file valid (220 bytes, scores in order) after every war.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cities/city_table.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "tests/support/game_folder.h"

namespace {

constexpr int warsToPlay = 200;

// The resident set of this process in kilobytes.
long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  return -1;
}

std::string cityName(int side, int number) {
  const auto& name = cities(side, number).name;
  std::string text(name.begin(), name.end());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Faults in the Top 10 file: its length, or scores out of order.
std::string topTenFaults(const std::vector<uint8_t>& table) {
  if (table.size() != 220) return "TOP10.DAT holds " + std::to_string(table.size()) + " bytes";
  for (size_t at = 22; at < table.size(); at += 22) {
    int before = static_cast<int16_t>(table[at - 2] | (table[at - 1] << 8));
    int score = static_cast<int16_t>(table[at + 20] | (table[at + 21] << 8));
    if (score > before) return "TOP10.DAT place " + std::to_string(at / 22 + 1) + " out of order";
  }
  return "";
}

// Answers whatever the game waits for, from what the screen shows, with random choices.
class RandomPlayer : public HeadlessHost {
 public:
  RandomPlayer(Options options, const GameFolder& folder, unsigned seed)
      : HeadlessHost(options), folder(folder), random(seed) {}

  int warsStarted = 0;
  int scoredWars = 0;
  std::vector<long> residentAtWar;  // kilobytes at the start of wars 1, 100 and 200
  std::string faults;

  // The host keeps every tone for the tests that look at them; a session this long only
  // counts them, so that what is measured is the game's own memory.
  void soundTone(double, int, double, bool) override { ++tonesPlayed; }
  long tonesPlayed = 0;

  // Only a wait with no end needs an answer; the game's timed waits run out by themselves.
  void service(double until, bool waitingForInput) override {
    if (waitingForInput && std::isinf(until) && scriptFinished()) answer(screenText());
    HeadlessHost::service(until, waitingForInput);
  }

 private:
  void answer(const std::string& screen) {
    auto shows = [&](const char* text) { return screen.find(text) != std::string::npos; };
    if (shows("Press any key to continue.") || shows("Version")) {
      queueKeys("\r");
    } else if (shows("Enter cities to launch from")) {
      queueKeys(cityName(side, pick(cityCount(side))) + "\r");
    } else if (shows("Target Select")) {
      int enemy = 3 - side;
      queueKeys(cityName(enemy, pick(cityCount(enemy))) + "\r");
    } else if (shows("Are you sure ?")) {
      queueKeys("y\r");
    } else if (shows("Proceed with second strike ?")) {
      queueKeys(pick(4) == 1 ? "n\r" : "y\r");
    } else if (shows("What is your name ?")) {
      ++scoredWars;
      queueKeys("Player " + std::to_string(warsStarted) + "\r");
    } else if (shows("The Top 10")) {
      if (faults.empty()) faults = topTenFaults(folder.readFile("TOP10.DAT"));
      queueKeys("\r");
    } else if (shows("Do you really want to quit")) {
      queueKeys("y\r");
    } else if (shows("Enter number of option")) {
      startWar();
    } else {
      queueKeys("\r");  // the casualty totals and the replay's closing wait
    }
  }

  void startWar() {
    if (warsStarted == warsToPlay) {
      queueKeys("6\r");
      return;
    }
    ++warsStarted;
    if (warsStarted == 1 || warsStarted == 100 || warsStarted == 200)
      residentAtWar.push_back(residentKilobytes());
    side = pick(2);
    queueKeys(std::to_string(side) + "\r");
  }

  int pick(int count) { return std::uniform_int_distribution<int>(1, count)(random); }

  const GameFolder& folder;
  std::mt19937 random;
  int side = 1;  // 1: the player is NATO, 2: the WTO
};

TEST(LongSession, TwoHundredWarsKeepMemoryFlatAndTheTopTenValid) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.seed = 7;
  options.limitSeconds = 1e7;
  RandomPlayer player(options, folder, 2026);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runHeadless(player), 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(player.warsStarted, warsToPlay);
  EXPECT_GT(player.scoredWars, 0) << "some wars must reach the Top 10";
  EXPECT_EQ(player.faults, "");
  EXPECT_EQ(topTenFaults(folder.readFile("TOP10.DAT")), "");
  ASSERT_EQ(player.residentAtWar.size(), 3u);
  long atFirst = player.residentAtWar[0], atHundredth = player.residentAtWar[1],
       atLast = player.residentAtWar[2];
  // Memory taken once (decoded pictures, the font, caches) is taken in the first wars;
  // after that a war must not leave anything behind. AddressSanitizer's quarantine and
  // shadow memory grow the resident size on their own, so the bound holds only without it.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(atLast - atHundredth, 1024) << "kilobytes grown from war 100 to war 200";
  EXPECT_LT(atLast - atFirst, 4096) << "kilobytes grown from war 1 to war 200";
#endif
  RecordProperty("rss_kb_war_1", std::to_string(atFirst));
  RecordProperty("rss_kb_war_100", std::to_string(atHundredth));
  RecordProperty("rss_kb_war_200", std::to_string(atLast));
  RecordProperty("seconds", std::to_string(seconds));
  std::cout << "VmRSS at war 1, 100, 200: " << atFirst << ", " << atHundredth << ", " << atLast
            << " kB; " << player.scoredWars << " wars scored; " << player.tonesPlayed << " tones; "
            << seconds << " s\n";
}

}  // namespace
