#pragma once
// The other player's presence as the server last told it (header-only): handed to the PC
// at once, and again at the first delivery after each reset of the PC, which forgets it.
#include "pc/link.h"
#include "pc/state.h"

class LinkPresenceMemory {
 public:
  // The server told the presence: to the PC now.
  void tell(pc::LinkPresence now, double grace) {
    presence = now;
    graceLeft = grace;
    pc::deliverLinkPresence(now, grace);
  }
  // The PC was reset (LinkChannel::attach): tell it again at the next delivery.
  void retellLater() { retell = true; }
  // At a delivery: tells it again if due and known; whether it did.
  bool retellIfDue() {
    const bool due = retell && presence != pc::LinkPresence::none;
    retell = false;
    if (due) pc::deliverLinkPresence(presence, graceLeft);
    return due;
  }

 private:
  pc::LinkPresence presence = pc::LinkPresence::none;
  double graceLeft = 0;
  bool retell = false;
};
