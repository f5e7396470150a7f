#include "shell/watched_war.h"

#include <optional>
#include <string>
#include <variant>

#include "cities/city_database.h"
#include "cities/city_table.h"
#include "pc/clock.h"
#include "pc/errors.h"
#include "pc/link.h"
#include "pc/random.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/plan_tables.h"
#include "protocol/codec.h"
#include "routines/utilities.h"
#include "shell/error_box.h"
#include "shell/network_plan.h"
#include "shell/network_screens.h"
#include "shell/program.h"
#include "strike/casualties.h"
#include "strike/strike.h"
#include "strike/strike_outcome.h"

namespace {

const char* const connecting = "Connecting to the server.";

std::optional<protocol::ServerMessage> nextMessage() {
  while (std::optional<std::string> text = pc::linkReceive()) {
    protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(*text);
    if (decoded.message) return decoded.message;
  }
  return std::nullopt;
}

// What the watcher waits for, on a screen of its own.
void showAwaited(const std::string& what) {
  pc::setScreenMode(8);
  pc::setColor(15, 0);
  pc::clearScreen();
  printCentered(9, "Watching room " + pc::linkRoom());
  printCentered(11, what);
}

class WatchedWar {
 public:
  void watch();

 private:
  void takeUp(const protocol::Watching& watching);
  void take(const protocol::Reveal& reveal, bool shown);

  std::optional<int> war;  // once the server has told where the war stands
  int fought = 0;          // the rounds of the war this machine has fought or rebuilt
  bool over = false;
};

// A round's strike: on the screen, or only the world it leaves; the server's totals are
// said when they are not this machine's.
void WatchedWar::take(const protocol::Reveal& reveal, bool shown) {
  if (reveal.war != *war || reveal.round != fought + 1) return;
  enterRevealedPlans(reveal);
  if (shown) {
    runStrike();
    bool agree = true;
    for (int side = 1; side <= 3; ++side)
      agree = agree && sideDeaths(side) == reveal.deaths[side - 1];
    if (!agree) showServerTotals(reveal.deaths);
  } else {
    resolveStrike();
    resetPlanTables();
  }
  ++fought;
  over = over || fought == 2;
}

// Where the server says the war stands, on coming in or after a lost connection: the
// rounds before the current one are rebuilt, a strike revealed and not yet fought here
// is fought. A war over before this machine came in is not fought again.
void WatchedWar::takeUp(const protocol::Watching& watching) {
  if (!war) {
    war = watching.war;
    for (const protocol::Reveal& reveal : watching.reveals) {
      take(reveal, reveal.round == watching.round && watching.phase == protocol::Phase::answering);
    }
  } else if (watching.war != *war) {
    over = true;  // its last strike came while the connection was lost
  } else {
    for (const protocol::Reveal& reveal : watching.reveals) take(reveal, true);
  }
  if (watching.war == *war && watching.phase == protocol::Phase::over) over = true;
}

void WatchedWar::watch() {
  std::string shown;
  while (!over) {
    while (std::optional<protocol::ServerMessage> message = nextMessage()) {
      if (const auto* watching = std::get_if<protocol::Watching>(&*message)) takeUp(*watching);
      if (!war) continue;
      if (const auto* reveal = std::get_if<protocol::Reveal>(&*message)) take(*reveal, true);
      if (const auto* decision = std::get_if<protocol::Decision>(&*message)) {
        if (decision->war == *war && !decision->secondStrike) over = true;
      }
      shown.clear();  // the strike's screens have replaced the waiting screen
    }
    if (over) break;
    const std::string awaited = !war ? connecting
                                     : "War " + std::to_string(*war) + ", round " +
                                           std::to_string(fought + 1) + ": waiting for the strike.";
    if (awaited != shown) showAwaited(awaited);
    shown = awaited;
    pc::linkWait(0);
  }
}

}  // namespace

void watchNetworkWar() {
  WatchedWar war;
  war.watch();
}

void runWatchProgram() {
  installErrorBox();
  pc::seedRandom(pc::timerSeconds());
  showAwaited(connecting);  // the city files are read on a screen
  createCityTable();
  loadCityDatabase();
  createPlanTables();
  watchNetworkWar();
  throw pc::ProgramEnd{0};
}
