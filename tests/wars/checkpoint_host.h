#pragma once
// A headless host that stops at checkpoints: when the program waits for input with a
// given text on the screen, it runs the checkpoint's action (a golden screen compared,
// a fault mended) before the script goes on. One checkpoint is taken per change of the
// screen, so the same text may serve two checkpoints on two screens.
#include <deque>
#include <functional>
#include <string>

#include "host/headless/headless_host.h"
#include "pc/link.h"
#include "pc/state.h"
#include "tests/support/golden.h"

class CheckpointHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;

  // Whether Esc on the war's waiting screens finds this host letting go of its link, as
  // the window does; the headless host keeps it.
  bool letsGoOfLink = false;
  bool linkLeft() override {
    if (letsGoOfLink) pc::setLinkSeat(0);
    return letsGoOfLink;
  }

  void at(const std::string& marker, std::function<void()> action) {
    checkpoints.push_back({marker, std::move(action)});
  }
  void atGolden(const std::string& marker, const std::string& goldenName) {
    at(marker, [goldenName] { expectGoldenScreen(goldenName); });
  }
  // The markers of the checkpoints not reached, one a line.
  std::string unreached() const {
    std::string markers;
    for (const Checkpoint& c : checkpoints) markers += c.marker + "\n";
    return markers;
  }

  void service(double until, bool waitingForInput) override {
    if (waitingForInput && !checkpoints.empty() && pc::displayState().version != lastVersion) {
      lastVersion = pc::displayState().version;
      if (screenText().find(checkpoints.front().marker) != std::string::npos) {
        Checkpoint reached = std::move(checkpoints.front());
        checkpoints.pop_front();
        reached.action();
      }
    }
    HeadlessHost::service(until, waitingForInput);
  }

 private:
  struct Checkpoint {
    std::string marker;
    std::function<void()> action;
  };
  std::deque<Checkpoint> checkpoints;
  uint64_t lastVersion = ~uint64_t{0};
};
