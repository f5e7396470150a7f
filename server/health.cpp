/*
 * Runs named checks and gives the caller a single list of problems, empty if none was found. Each
 * call to check shares one Round between the timer and the answers, which keeps it alive until the
 * last of them lets go. The last answer or the deadline ends the round, whichever comes first.
 * Nothing is locked, so answers and the timer handler must not run at the same time.
 */
#include "server/health.h"

#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <exception>
#include <memory>

namespace {

// One round of checks: the answers so far, until all have come or the deadline passes.
struct Round {
  Round(const boost::asio::any_io_executor& executor, size_t count)
      : timer(executor), answered(count, false), names(count) {}
  void finish() {
    // An expiry already queued when the last answer comes is not stopped by cancel, so this keeps
    // done to one call.
    if (finished) return;
    finished = true;
    timer.cancel();
    for (size_t k = 0; k < names.size(); ++k) {
      if (!answered[k]) problems.push_back(names[k] + ": no answer in time");
    }
    done(std::move(problems));
  }
  boost::asio::steady_timer timer;
  std::vector<bool> answered;
  std::vector<std::string> names;
  std::vector<std::string> problems;
  std::function<void(std::vector<std::string>)> done;
  size_t waiting = 0;
  bool finished = false;
};

}  // namespace

void Health::add(const std::string& name, Check check) {
  // A name stays unique: adding it again replaces its check and moves it to the end.
  remove(name);
  checks_.push_back({name, std::move(check)});
}

void Health::remove(const std::string& name) {
  checks_.erase(std::remove_if(checks_.begin(), checks_.end(),
                               [&](const Named& named) { return named.name == name; }),
                checks_.end());
}

void Health::check(const boost::asio::any_io_executor& executor, std::chrono::milliseconds deadline,
                   std::function<void(std::vector<std::string> problems)> done) const {
  auto round = std::make_shared<Round>(executor, checks_.size());
  round->done = std::move(done);
  round->waiting = checks_.size();
  for (size_t k = 0; k < checks_.size(); ++k) round->names[k] = checks_[k].name;
  // The checks are copied first: one that answers at once may end the round.
  const std::vector<Named> checks = checks_;
  round->timer.expires_after(deadline);
  round->timer.async_wait([round](boost::system::error_code error) {
    if (!error) round->finish();
  });
  for (size_t k = 0; k < checks.size(); ++k) {
    auto answer = [round, k](std::optional<std::string> problem) {
      // Late or repeated answers are dropped, so waiting falls once per check; with three checks
      // and two answers it stays at 1 until the deadline.
      if (round->finished || round->answered[k]) return;
      round->answered[k] = true;
      if (problem) round->problems.push_back(round->names[k] + ": " + *problem);
      if (--round->waiting == 0) round->finish();
    };
    try {
      checks[k].check(answer);
    } catch (const std::exception& failure) {
      // A throw counts as the check's answer, unless it had already answered.
      answer(std::string(failure.what()));
    }
  }
  // Without checks no answer would end the round, so done runs before this returns.
  if (checks.empty()) round->finish();
}

Health& serverHealth() {
  static Health health;
  return health;
}
