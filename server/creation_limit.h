#pragma once
// Header-only: how many rooms each address may create in any minute, so that one address
// cannot fill the server with rooms no one plays in. Counted over the times of each
// address's last `perMinute` creations.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

class CreationLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes window{1};

  // 0 places no limit.
  explicit CreationLimit(std::size_t perMinute) : perMinute_(perMinute) {}

  enum class Verdict { allowed, refused, firstRefused };  // the first since it was allowed

  // Notes a creation by the address at `now`; refused, noting nothing, when the address
  // has created its share in the minute before.
  Verdict allow(const std::string& address, Clock::time_point now) {
    if (perMinute_ == 0) return Verdict::allowed;
    Address& made = addresses_[address];
    while (!made.times.empty() && now - made.times.front() >= window) made.times.pop_front();
    if (made.times.size() >= perMinute_) {
      return std::exchange(made.refused, true) ? Verdict::refused : Verdict::firstRefused;
    }
    made.times.push_back(now);
    made.refused = false;
    return Verdict::allowed;
  }

  // Forgets the addresses that created nothing in the last minute.
  void forgetIdle(Clock::time_point now) {
    std::erase_if(addresses_, [&](const auto& entry) {
      return entry.second.times.empty() || now - entry.second.times.back() >= window;
    });
  }

  std::size_t perMinute() const { return perMinute_; }

 private:
  struct Address {
    std::deque<Clock::time_point> times;
    bool refused = false;
  };
  std::size_t perMinute_;
  std::unordered_map<std::string, Address> addresses_;
};
