/*
 * Stands in for the machine so that device code can be tested without real time passing. The clock
 * moves only through service, tick and waitRetrace, or when a test sets it; tones, printer lines
 * and written files are just recorded. Constructing a host resets the PC state and installs it,
 * and destroying it leaves none installed.
 */
#pragma once
// A minimal host for the device-service tests: a virtual clock, keys that arrive
// at given times, and recorded tones and printer lines.
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"

class FakeHost : public pc::Host {
 public:
  struct Tone {
    double start;
    int frequency;
    double seconds;
  };
  double now = 0;
  double midnightOffset = 12 * 3600.0;
  std::vector<std::pair<double, std::string>> keysAt;  // arrival time, key ("" = shift)
  std::vector<Tone> tones;
  std::vector<std::string> printed;
  int waits = 0;

  FakeHost() {
    pc::resetPcState();
    pc::installHost(this);
  }
  ~FakeHost() override { pc::installHost(nullptr); }

  void keyAt(double time, const std::string& key) { keysAt.push_back({time, key}); }

  double monotonicSeconds() override { return now; }
  double secondsSinceMidnight() override { return std::fmod(midnightOffset + now, 86400.0); }
  void service(double until, bool waitingForInput) override {
    if (waitingForInput) ++waits;
    double next = until;
    // An overdue key counts as arriving now, so the clock never runs backwards: at 2 s, a key due
    // at 1 s is delivered without any time passing.
    for (auto& [time, key] : keysAt) next = std::min(next, std::max(time, now));
    // With no deadline and no key to come, the wait could not end, so the test fails instead of
    // hanging.
    if (std::isinf(next)) throw std::runtime_error("the program waits for ever");
    now = std::max(now, next);
    for (auto it = keysAt.begin(); it != keysAt.end();) {
      if (it->first <= now) {
        if (it->second.empty())
          pc::deliverShiftPress();
        else
          pc::deliverKey(it->second);
        it = keysAt.erase(it);
      } else {
        ++it;
      }
    }
  }
  void tick() override { now += 0.0005; }
  // Moves to the next sixtieth of a second, even from exactly on one: 0.5 s is retrace 30, so the
  // clock goes to 31/60.
  void waitRetrace() override { now = (std::floor(now * 60) + 1) / 60; }
  void soundTone(double start, int frequency, double seconds, bool) override {
    tones.push_back({start, frequency, seconds});
  }
  void printLine(const std::string& text) override { printed.push_back(text); }
  std::vector<std::string> written;  // files reported complete, in order
  void fileWritten(const std::string& name) override { written.push_back(name); }
  std::string refuseWritesTo;
  int fileFault(const std::string& operation, const std::string& name) override {
    return operation == "openWrite" && name == refuseWritesTo ? 70 : 0;
  }
};
