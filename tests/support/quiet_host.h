#pragma once
// A host that does nothing, with a clock that stands still: enough for tests that only
// draw and print through the device services and look at the display state.
#include <gtest/gtest.h>

#include "display/host_interface.h"
#include "display/pc_state.h"

class QuietHost : public Host {
 public:
  double monotonicSeconds() override { return 0; }
  double secondsSinceMidnight() override { return 12 * 3600.0; }
  void service(double, bool) override {}
  void waitRetrace() override {}
  void soundTone(double, int, double, bool) override {}
  void printLine(const std::string&) override {}
};

// Starts every test on a freshly reset PC with the quiet host installed.
class QuietPcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPcState();
    installHost(&host);
  }
  void TearDown() override {
    resetPcState();
    installHost(nullptr);
  }
  QuietHost host;
};
