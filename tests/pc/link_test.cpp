// The link service: messages and presence delivered by the host, the game's sends, the
// wait that ends on whatever comes first, and the reset.
#include "pc/link.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/state.h"
#include "tests/support/fake_host.h"

namespace {

// A host whose link delivers messages and presence at given virtual times and keeps
// what the game sends.
class LinkHost : public FakeHost {
 public:
  struct Arrival {
    double time;
    std::string message;  // empty: a presence change
    pc::LinkPresence presence = pc::LinkPresence::present;
    double graceLeft = 0;
  };
  std::vector<Arrival> arrivals;
  std::vector<std::string> sent;
  std::vector<pc::InputWait> waits;

  // Moves the virtual clock to the earliest of the limit, the next arrival and the next key, then
  // delivers what is due. An event already overdue counts as due now, so the clock never runs
  // backwards. With a limit of 10, an arrival at 3 and a key at 1.5, the clock stops at 1.5 and
  // the arrival stays for a later turn.
  void service(double until, bool waitingForInput) override {
    double next = until;
    for (const Arrival& a : arrivals) next = std::min(next, std::max(a.time, now));
    for (auto& [time, key] : keysAt) next = std::min(next, std::max(time, now));
    // An endless wait with nothing left to end it would hang the test, so it throws instead.
    if (std::isinf(next)) throw std::runtime_error("the program waits for ever");
    now = std::max(now, next);
    // Several arrivals may be due in the same turn, and they go out in list order. Each is erased
    // once delivered so that it cannot come twice, and erasing gives the next position, so only
    // the skipped ones step forward.
    for (auto it = arrivals.begin(); it != arrivals.end();) {
      if (it->time > now) {
        ++it;
        continue;
      }
      if (it->message.empty())
        pc::deliverLinkPresence(it->presence, it->graceLeft);
      else
        pc::deliverLinkMessage(it->message);
      it = arrivals.erase(it);
    }
    // The base host gets the time already reached as its limit, not the caller's, so that it does
    // not pass the event just delivered.
    FakeHost::service(now, waitingForInput);
  }
  void linkSend(const std::string& json) override { sent.push_back(json); }
  void inputAwaited(pc::InputWait kind) override { waits.push_back(kind); }
};

TEST(Link, MessagesArriveInOrderAndSendsReachTheHost) {
  LinkHost host;
  host.arrivals = {{0, "{\"type\":\"a\"}"}, {0, "{\"type\":\"b\"}"}};
  // Both messages are due at time 0, so one look brings in both and the second waits in the queue
  // for the next call.
  EXPECT_EQ(pc::linkReceive(), "{\"type\":\"a\"}") << "the host delivers at the first look";
  EXPECT_EQ(pc::linkReceive(), "{\"type\":\"b\"}");
  EXPECT_EQ(pc::linkReceive(), std::nullopt);
  pc::linkSend("{\"type\":\"plan\"}");
  EXPECT_EQ(host.sent, std::vector<std::string>{"{\"type\":\"plan\"}"});
}

TEST(Link, AWaitEndsAtWhateverComesFirst) {
  struct Case {
    const char* name;
    LinkHost::Arrival arrival;
    double keyAt;    // < 0: no key
    double seconds;  // the wait's limit, 0 for none
    double endsAt;
  };
  const double never = -1;
  // In the last two cases the message at 9 comes too late to matter: a wait that missed the key or
  // its limit would end at 9 instead.
  const Case cases[] = {
      {"a message", {2, "{\"type\":\"reveal\"}"}, never, 0, 2},
      {"a change of presence", {3, "", pc::LinkPresence::away, 300}, never, 0, 3},
      {"a key", {9, "{}"}, 1.5, 0, 1.5},
      {"the time limit", {9, "{}"}, never, 4, 4},
  };
  for (const Case& c : cases) {
    LinkHost host;
    host.arrivals = {c.arrival};
    if (c.keyAt >= 0) host.keyAt(c.keyAt, "e");
    pc::linkWait(c.seconds);
    EXPECT_DOUBLE_EQ(host.now, c.endsAt) << c.name;
    // The wait is announced once at its start and withdrawn once at its end, whatever ended it.
    EXPECT_EQ(host.waits, (std::vector<pc::InputWait>{pc::InputWait::link, pc::InputWait::none}))
        << c.name << ": the host is told what the game waits for";
  }
}

TEST(Link, WhatCameBeforeTheWaitEndsItAtOnce) {
  struct Case {
    const char* name;
    void (*before)();
  };
  const Case cases[] = {
      {"a message not yet received", [] { pc::deliverLinkMessage("{}"); }},
      {"a presence the game has not asked for",
       [] {
         // Asking first marks the presence so far as seen, so only the change that follows can end
         // the wait.
         pc::linkPresence();
         pc::deliverLinkPresence(pc::LinkPresence::away, 300);
       }},
      {"a key in the type-ahead buffer", [] { pc::deliverKey("e"); }},
  };
  for (const Case& c : cases) {
    LinkHost host;
    // If the wait did not end at once, this message would end it at 5, and the clock would show
    // the difference.
    host.arrivals = {{5, "{\"late\":1}"}};
    c.before();
    pc::linkWait(0);
    EXPECT_EQ(host.now, 0) << c.name;
  }
  // Once asked for, the presence no longer ends the wait.
  LinkHost host;
  pc::deliverLinkPresence(pc::LinkPresence::away, 300);
  pc::linkPresence();
  host.arrivals = {{5, "{\"late\":1}"}};
  pc::linkWait(0);
  // Reaching 5 shows that the message ended the wait and not the presence already asked for.
  EXPECT_EQ(host.now, 5);
}

TEST(Link, TheGracePeriodCountsDownOnTheHostsClockWhileAway) {
  LinkHost host;
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::none);
  host.now = 10;
  pc::deliverLinkPresence(pc::LinkPresence::away, 300);
  host.now = 110;
  // The 300 seconds began at 10, so 100 of them have passed at 110 and 200 are left.
  EXPECT_DOUBLE_EQ(pc::linkGraceLeft(), 200);
  host.now = 500;
  EXPECT_DOUBLE_EQ(pc::linkGraceLeft(), 0) << "over, never negative";
  // The 300 given here must be ignored, since the grace period counts only while the other side is
  // away.
  pc::deliverLinkPresence(pc::LinkPresence::present, 300);
  EXPECT_DOUBLE_EQ(pc::linkGraceLeft(), 0) << "nobody is away";
}

TEST(Link, TheResetForgetsSeatRoomPresenceAndMessages) {
  LinkHost host;
  pc::setLinkSeat(2);
  pc::setLinkRoom("K7QM-2XPA");
  pc::deliverLinkPresence(pc::LinkPresence::present, 0);
  // Left unreceived on purpose, so that it is still in the queue when the reset comes.
  pc::deliverLinkMessage("{}");
  // Seat and room are read back first, or the empty values after the reset could simply mean they
  // were never set.
  EXPECT_EQ(pc::linkSeat(), 2);
  EXPECT_EQ(pc::linkRoom(), "K7QM-2XPA");
  pc::resetPcState();
  EXPECT_EQ(pc::linkSeat(), 0);
  EXPECT_EQ(pc::linkRoom(), "");
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::none);
  EXPECT_EQ(pc::linkReceive(), std::nullopt);
}

}  // namespace
