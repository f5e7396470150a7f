// The failed joins one address may make before it is shut out, and the back-off, on
// times the test gives.
#include "server/failed_join_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = FailedJoinLimit::Clock;

struct Step {
  const char* address;
  Clock::duration at;
  bool fails;                  // a failed join at `at`, else only a look
  bool shuts;                  // the failure that shuts the address out
  Clock::duration shutOutFor;  // then
};

TEST(FailedJoinLimit, AnAddressIsShutOutForADoublingTimeAndNoOtherAddressIsHeld) {
  FailedJoinLimit limit(3);
  const Clock::time_point start{};
  const std::vector<Step> steps = {
      {"127.0.0.1", 0s, true, false, 0s},
      {"127.0.0.1", 1s, true, false, 0s},
      {"127.0.0.1", 2s, true, true, 60s},
      {"127.0.0.2", 2s, false, false, 0s},
      {"127.0.0.2", 3s, true, false, 0s},
      {"127.0.0.1", 61s, false, false, 1s},
      {"127.0.0.1", 62s, false, false, 0s},
      // Shut out again: twice as long.
      {"127.0.0.1", 70s, true, false, 0s},
      {"127.0.0.1", 71s, true, false, 0s},
      {"127.0.0.1", 72s, true, true, 120s},
      // Failures leave the window after 10 minutes.
      {"127.0.0.3", 0s, true, false, 0s},
      {"127.0.0.3", 5min, true, false, 0s},
      {"127.0.0.3", 10min, true, false, 0s},
      {"127.0.0.3", 10min + 1s, true, true, 60s},
      // Quiet for less than a day after its back-off: the next is doubled again.
      {"127.0.0.1", 192s + 23h, true, false, 0s},
      {"127.0.0.1", 192s + 23h, true, false, 0s},
      {"127.0.0.1", 192s + 23h, true, true, 240s},
      // Quiet for a day: forgiven, back to a minute.
      {"127.0.0.1", 432s + 47h, true, false, 0s},
      {"127.0.0.1", 432s + 47h, true, false, 0s},
      {"127.0.0.1", 432s + 47h, true, true, 60s},
  };
  Clock::duration latest = 0s;
  for (const Step& step : steps) {
    // Forgetting the idle never loses what still counts.
    latest = std::max(latest, step.at);
    limit.forgetIdle(start + latest);
    if (step.fails) {
      EXPECT_EQ(limit.fail(step.address, start + step.at), step.shuts)
          << step.address << " at " << std::chrono::duration<double>(step.at).count() << " s";
    }
    EXPECT_EQ(limit.shutOutFor(step.address, start + step.at), step.shutOutFor)
        << step.address << " at " << std::chrono::duration<double>(step.at).count() << " s";
  }
}

TEST(FailedJoinLimit, TheBackOffDoublesUpToADay) {
  FailedJoinLimit limit(1);
  Clock::time_point now{};
  Clock::duration expected = 1min;
  for (int time = 0; time < 14; ++time) {
    ASSERT_TRUE(limit.fail("127.0.0.1", now)) << time;
    ASSERT_EQ(limit.shutOutFor("127.0.0.1", now), expected) << time;
    now += expected;
    expected = std::min<Clock::duration>(expected * 2, 24h);
  }
}

TEST(FailedJoinLimit, NoLimitAndNoAddressAreNeverShutOut) {
  FailedJoinLimit none(0), limited(1);
  const Clock::time_point now{};
  for (int k = 0; k < 100; ++k) {
    EXPECT_FALSE(none.fail("127.0.0.1", now));
    EXPECT_FALSE(limited.fail("", now));
  }
  EXPECT_EQ(none.shutOutFor("127.0.0.1", now), 0s);
  EXPECT_EQ(limited.shutOutFor("", now), 0s);
}

}  // namespace
