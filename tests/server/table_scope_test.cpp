#include "server/table_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "server/referee.h"

namespace {

// Runs the call on a thread of its own: whether it was refused with std::logic_error.
template <typename Call>
bool refusedOnAnotherThread(Call call) {
  bool refused = false;
  std::thread other([&] {
    try {
      call();
    } catch (const std::logic_error&) {
      refused = true;
    } catch (const std::exception&) {
    }
  });
  other.join();
  return refused;
}

TEST(TableScope, HoldsTheTablesForOneCheckAtATime) {
  {
    const TableScope check;
    EXPECT_THROW({ const TableScope nested; }, std::logic_error);
  }
  EXPECT_NO_THROW({ const TableScope next; });
}

TEST(TableScope, WhileClaimedTheTablesAreSetOnlyOnTheClaimingThread) {
  {
    const TableClaim claim;
    EXPECT_THROW({ const TableClaim second; }, std::logic_error);
    EXPECT_TRUE(refusedOnAnotherThread([] { const TableClaim elsewhere; }));
    EXPECT_TRUE(refusedOnAnotherThread([] { const TableScope elsewhere; }));
    // Each of the referee's calls sets the tables through a scope.
    const std::vector<protocol::Reveal> none;
    EXPECT_TRUE(refusedOnAnotherThread([&] { setWorldAfter(none); }));
    EXPECT_TRUE(refusedOnAnotherThread([&] { planRefusal(1, none, protocol::PlanBody{}); }));
    EXPECT_TRUE(refusedOnAnotherThread([&] { roundDeaths(none, {}); }));
    // A refusal elsewhere leaves the tables free for the claiming thread.
    EXPECT_NO_THROW({ const TableScope here; });
  }
  EXPECT_FALSE(refusedOnAnotherThread([] { const TableScope unclaimed; }));
}

}  // namespace
