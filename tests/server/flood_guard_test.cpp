// The messages one connection may send in any ten seconds, on times the test gives.
#include "server/flood_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Burst {
  std::chrono::milliseconds at;  // when the burst's messages come
  int count;                     // how many come then
  int allowed;                   // how many of them pass
};

TEST(FloodGuard, ALimitOfMessagesInAnyTenSeconds) {
  const std::chrono::steady_clock::time_point start{};
  struct Case {
    const char* name;
    std::vector<Burst> bursts;
  };
  const Case cases[] = {
      {"the limit at once, then none until ten seconds after the first",
       {{0ms, 50, 50}, {9'999ms, 1, 0}, {10s, 1, 1}}},
      {"a message over the limit a second later is refused",
       {{0ms, 50, 50}, {1s, 1, 0}, {5s, 2, 0}}},
      // A refused message takes a slot too, so that a flood stays refused.
      {"spread out, a slot frees ten seconds after the message that took it",
       {{0ms, 25, 25}, {5s, 25, 25}, {10s, 25, 25}, {14'999ms, 1, 0}, {15s, 24, 24}}},
  };
  for (const Case& c : cases) {
    FloodGuard guard;
    for (const Burst& burst : c.bursts) {
      int allowed = 0;
      for (int k = 0; k < burst.count; ++k) allowed += guard.allow(start + burst.at) ? 1 : 0;
      EXPECT_EQ(allowed, burst.allowed) << c.name << ", at " << burst.at.count() << " ms";
    }
  }
}

}  // namespace
