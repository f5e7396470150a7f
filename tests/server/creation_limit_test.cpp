// The rooms one address may create in any minute, on times the test gives.
#include "server/creation_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Verdict = CreationLimit::Verdict;

// One call to the limit and the verdict it must give. Steps run in order against one shared limit,
// so each verdict depends on the steps before it.
struct Step {
  const char* address;
  std::chrono::milliseconds at;
  Verdict verdict;
};

TEST(CreationLimit, AnAddressMakesItsShareInAnyMinuteAndNoOtherAddressIsHeld) {
  CreationLimit limit(3);
  const CreationLimit::Clock::time_point start{};
  // Refused tries take no slot. At 60 s the creations of 10 s and 20 s still count, so one more
  // fits; at 70 s the one of 10 s has left, and the refusals at 21 s, 22 s and 59.999 s hold
  // nothing back. A refusal is a first one again after each creation allowed.
  const std::vector<Step> steps = {
      {"127.0.0.1", 0ms, Verdict::allowed},
      {"127.0.0.1", 10s, Verdict::allowed},
      {"127.0.0.1", 20s, Verdict::allowed},
      {"127.0.0.1", 21s, Verdict::firstRefused},
      {"127.0.0.1", 22s, Verdict::refused},
      {"127.0.0.2", 22s, Verdict::allowed},
      {"127.0.0.1", 59'999ms, Verdict::refused},
      {"127.0.0.1", 60s, Verdict::allowed},  // the first has left the minute
      {"127.0.0.1", 60s, Verdict::firstRefused},
      {"127.0.0.1", 70s, Verdict::allowed},
      {"127.0.0.1", 80s, Verdict::allowed},
      {"127.0.0.1", 80s, Verdict::firstRefused},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(limit.allow(step.address, start + step.at), step.verdict)
        << step.address << " at " << step.at.count() << " ms";
  }
}

TEST(CreationLimit, NoLimitAndNoAddressForgottenWithinItsMinute) {
  CreationLimit none(0);
  for (int k = 0; k < 1000; ++k) EXPECT_EQ(none.allow("127.0.0.1", {}), Verdict::allowed);
  CreationLimit one(1);
  const CreationLimit::Clock::time_point start{};
  EXPECT_EQ(one.allow("127.0.0.1", start), Verdict::allowed);
  // Half the minute has passed, so the creation at 0 s must survive this call and still fill the
  // limit of one.
  one.forgetIdle(start + 30s);
  EXPECT_EQ(one.allow("127.0.0.1", start + 30s), Verdict::firstRefused)
      << "an address is remembered for its minute";
}

}  // namespace
