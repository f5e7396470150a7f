// The other player's presence as a link keeps it: the PC is told it at once, and again
// at the first delivery after a reset of the PC, which forgets it; never a presence the
// server has not told.
#include "host/common/link_presence.h"

#include <gtest/gtest.h>

#include "pc/link.h"
#include "pc/state.h"
#include "tests/support/fake_host.h"

TEST(LinkPresenceMemory, TellsThePcAgainOnceAfterItsReset) {
  FakeHost host;  // the PC's clock for the grace period
  pc::resetPcState();
  LinkPresenceMemory memory;
  memory.tell(pc::LinkPresence::away, 120);
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::away);
  EXPECT_FALSE(memory.retellIfDue()) << "nothing is due before a reset";

  pc::resetPcState();
  memory.retellLater();
  EXPECT_TRUE(memory.retellIfDue());
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::away);
  EXPECT_EQ(pc::linkGraceLeft(), 120);
  EXPECT_FALSE(memory.retellIfDue()) << "told again once";
  pc::resetPcState();
}

TEST(LinkPresenceMemory, TellsNothingAfterAResetBeforeTheServerTold) {
  pc::resetPcState();
  LinkPresenceMemory memory;
  memory.retellLater();
  EXPECT_FALSE(memory.retellIfDue());
  EXPECT_EQ(pc::linkPresence(), pc::LinkPresence::none);
}
