#pragma once
// Header-only: the flood limit of one connection, more than `limit` messages within a
// window of `window`, counted over the times of the last `limit` messages.
#include <array>
#include <chrono>
#include <cstddef>

class FloodGuard {
 public:
  static constexpr std::size_t limit = 50;
  static constexpr std::chrono::seconds window{10};

  // Notes a message at `now`; false when it is one too many.
  bool allow(std::chrono::steady_clock::time_point now) {
    const std::chrono::steady_clock::time_point oldest = times_[next_];
    const bool full = count_ == limit;
    times_[next_] = now;
    next_ = (next_ + 1) % limit;
    if (!full) {
      ++count_;
      return true;
    }
    return now - oldest >= window;
  }

 private:
  std::array<std::chrono::steady_clock::time_point, limit> times_{};
  std::size_t next_ = 0, count_ = 0;
};
