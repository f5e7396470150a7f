#pragma once
// Header-only: how many joins and resumes that fail (no such room, a wrong token) an
// address may make, so that room codes cannot be guessed from it. After `failures` of
// them within `window` the address is shut out for a back-off, which doubles each time
// it is shut out again (up to a day) until it has been quiet for `forgiveAfter`.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

class FailedJoinLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes window{10};
  static constexpr std::chrono::minutes firstBackOff{1};
  static constexpr std::chrono::hours longestBackOff{24};
  static constexpr std::chrono::hours forgiveAfter{24};

  // 0 places no limit.
  explicit FailedJoinLimit(std::size_t failures) : failures_(failures) {}

  // How long the address is still shut out at `now`; zero when it may try.
  Clock::duration shutOutFor(const std::string& address, Clock::time_point now) const {
    auto found = addresses_.find(address);
    if (found == addresses_.end() || found->second.shutUntil <= now) return Clock::duration::zero();
    return found->second.shutUntil - now;
  }

  // Notes a failed join by the address at `now`; true when it is the one that shuts the
  // address out.
  bool fail(const std::string& address, Clock::time_point now) {
    if (failures_ == 0 || address.empty()) return false;
    Address& tried = addresses_[address];
    if (forgiven(tried, now)) tried = Address{};
    while (!tried.times.empty() && now - tried.times.front() >= window) tried.times.pop_front();
    tried.times.push_back(now);
    tried.last = now;
    if (tried.times.size() < failures_) return false;
    tried.times.clear();
    tried.shutUntil = now + tried.backOff;
    tried.backOff = std::min<Clock::duration>(tried.backOff * 2, longestBackOff);
    return true;
  }

  // Forgets the addresses whose failures and back-off no longer count.
  void forgetIdle(Clock::time_point now) {
    std::erase_if(addresses_, [&](const auto& entry) { return forgiven(entry.second, now); });
  }

  std::size_t failures() const { return failures_; }

 private:
  struct Address {
    std::deque<Clock::time_point> times;  // of the failures within the window
    Clock::time_point last{}, shutUntil{};
    Clock::duration backOff = firstBackOff;  // the next one
  };

  // An address never shut out is forgotten once its failures have left the window; one
  // that was, once it has been quiet for a day after its back-off ended.
  static bool forgiven(const Address& tried, Clock::time_point now) {
    if (tried.backOff == firstBackOff) return now - tried.last >= window;
    return now >= tried.shutUntil && now - std::max(tried.last, tried.shutUntil) >= forgiveAfter;
  }

  std::size_t failures_;
  std::unordered_map<std::string, Address> addresses_;
};
