#include "shell/network_screens.h"

#include <cmath>

#include "pc/clock.h"
#include "pc/link.h"
#include "pc/screen.h"
#include "pc/text.h"
#include "planning/mouse_picking.h"
#include "planning/plan_screen.h"
#include "routines/utilities.h"

namespace {

constexpr int waitingRow = 13;   // under the question on row 11 and "Are you sure" on 13
constexpr int presenceRow = 15;  // the presence line, two rows under what is awaited

// Blanks a whole text row of mode 8 and prints the text centred on it.
void replaceRow(int row, const std::string& text) {
  pc::locate(row, 1);
  pc::printText(std::string(79, ' '), true);
  printCentered(row, text);
}

// "4:59" for the seconds left.
std::string minutesAndSeconds(double seconds) {
  const int whole = static_cast<int>(std::ceil(seconds));
  const int rest = whole % 60;
  return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

std::string waitingFor(int seat, const std::string& what) {
  // The other side's name: "the WTO's plan", "NATO's plan".
  const int other = 3 - seat;
  return "Waiting for " + std::string(other == 2 ? "the " : "") + seatSide(other) + "'s " + what;
}

// A key typed before the line was shown does not pass it unread.
void waitForKey(int row) {
  flushKeyboard();
  printCentered(row, "Press any key to continue.");
  pc::sleepSeconds(0);
}

// A screen of its own in the colours of the seat's planning screens.
void showLinkScreen(int seat, const std::string& title, const std::string& line) {
  mouseHide();
  startPlanningScreen(seat == 1 ? 1 : 4);
  clearPlanningScreen();
  showCentered(10, title);
  if (!line.empty()) showCentered(12, line);
  if (!pc::linkRoom().empty()) showCentered(20, "Room " + pc::linkRoom());
}

std::string totalText(long long deaths) {
  std::string text = pc::formatUsing("##############,", {deaths});
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

std::string seatSide(int seat) {
  return seat == 1 ? "NATO" : "WTO";
}

std::string presenceLine(int opponentSeat) {
  const std::string player = "The " + seatSide(opponentSeat) + " player";
  switch (pc::linkPresence()) {
    case pc::LinkPresence::none:
      break;
    case pc::LinkPresence::waitingForOpponent:
      return player + " has not joined yet.";
    case pc::LinkPresence::present:
      return player + " is connected.";
    case pc::LinkPresence::away: {
      const double left = pc::linkGraceLeft();
      if (left <= 0) return player + " is away. Press E to end the war.";
      return player + " is away, " + minutesAndSeconds(left) + " left to come back.";
    }
    case pc::LinkPresence::serverLost:
      return "The server cannot be reached. Trying again.";
  }
  return "";
}

void showWaitingForPlan(int seat, const std::string& presence) {
  showLinkScreen(seat, waitingFor(seat, "plan"), presence);
}

void showConnecting(int seat) {
  showLinkScreen(seat, "Connecting to the server.", "");
}

void showWaitingForAnswer(int seat, const std::string& presence) {
  replaceRow(waitingRow, waitingFor(seat, "answer"));
  replaceRow(presenceRow, presence);
}

void showEndedByOpponent(int opponentSeat) {
  replaceRow(waitingRow, "The " + seatSide(opponentSeat) + " player has ended the war.");
  replaceRow(presenceRow, "");
  waitForKey(presenceRow);
}

void showServerTotals(const std::array<long long, 3>& deaths) {
  pc::setScreenMode(8);
  pc::setColor(15, 0);
  pc::clearScreen();
  printCentered(11, "The server's totals: NATO " + totalText(deaths[0]) + ", WTO " +
                        totalText(deaths[1]) + ", neutral " + totalText(deaths[2]) + ".");
  waitForKey(20);
}

void showPlanRefused(const std::string& reason) {
  mouseHide();
  pc::clearScreen();
  printCentered(11, "The server refused the plan:");
  printCentered(13, reason);
  waitForKey(20);
}
