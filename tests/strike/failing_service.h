#pragma once
// A headless host whose service fails once, with the error number given, at the first
// call at which `due` holds; a key is typed for the error box then, so that it closes.
#include <functional>
#include <utility>

#include "host/headless/headless_host.h"
#include "pc/errors.h"

namespace strike_test {

class FailingService : public HeadlessHost {
 public:
  FailingService(int number, std::function<bool(const FailingService&)> due,
                 Options options = shortRun())
      : HeadlessHost(options), number(number), due(std::move(due)) {}
  // Long enough for the operation twice over, short enough to end soon when it hangs.
  static Options shortRun() {
    Options options;
    options.limitSeconds = 120;
    return options;
  }
  bool failed = false;

  void service(double until, bool waitingForInput) override {
    if (!failed && due(*this)) {
      failed = true;
      queueKeys(" ");
      throw pc::RuntimeError(number);
    }
    HeadlessHost::service(until, waitingForInput);
  }

 private:
  int number;
  std::function<bool(const FailingService&)> due;
};

}  // namespace strike_test
