#include "pc/link.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "pc/host.h"
#include "pc/internal/host_pump.h"
#include "pc/internal/service_reset.h"
#include "pc/state.h"

namespace pc {

namespace {

struct LinkState {
  int seat = 0;
  std::string room;
  std::deque<std::string> arrived;  // game messages not yet received by the game
  LinkPresence presence = LinkPresence::none;
  double graceLeft = 0;
  double graceToldAt = 0;  // the host's time when graceLeft was delivered
  uint64_t changes = 0;    // grows with every message or presence delivered
  uint64_t observed = 0;   // `changes` when the game last looked at the link
};

LinkState link;

}  // namespace

void resetLink() {
  link = LinkState{};
}

int linkSeat() {
  return link.seat;
}

std::string linkRoom() {
  return link.room;
}

LinkPresence linkPresence() {
  link.observed = link.changes;
  return link.presence;
}

double linkGraceLeft() {
  link.observed = link.changes;
  if (link.presence != LinkPresence::away) return 0;
  const double passed = host().monotonicSeconds() - link.graceToldAt;
  return std::max(0.0, link.graceLeft - passed);
}

void linkSend(const std::string& json) {
  host().linkSend(json);
}

std::optional<std::string> linkReceive() {
  if (link.arrived.empty()) serviceHostNow();
  if (link.arrived.empty()) {
    link.observed = link.changes;
    return std::nullopt;
  }
  std::string json = std::move(link.arrived.front());
  link.arrived.pop_front();
  return json;
}

void linkWait(double seconds) {
  const uint64_t presses = keyboardState().presses;
  const int clicks = mouseState().leftReleases;
  const double start = host().monotonicSeconds();
  const double until = seconds > 0 ? start + seconds : std::numeric_limits<double>::infinity();
  announceWait(InputWait::link);
  for (;;) {
    // What came since the game last looked ends the wait too, and so does a waiting key.
    if (!link.arrived.empty() || link.changes != link.observed) break;
    if (!keyboardState().buffer.empty() || keyboardState().presses != presses) break;
    if (mouseState().leftReleases != clicks) break;
    if (host().monotonicSeconds() >= until) break;
    host().service(until, true);
  }
  announceWait(InputWait::none);
}

bool leaveLink() {
  return host().linkLeft();
}

void setLinkSeat(int seat) {
  link.seat = seat;
}

void setLinkRoom(const std::string& code) {
  link.room = code;
}

void deliverLinkMessage(const std::string& json) {
  link.arrived.push_back(json);
  ++link.changes;
}

void deliverLinkPresence(LinkPresence presence, double graceLeft) {
  link.presence = presence;
  link.graceLeft = graceLeft;
  link.graceToldAt = host().monotonicSeconds();
  ++link.changes;
}

}  // namespace pc
