#pragma once
// Checks shared by the picture tests (header only): a striped test picture, the screen's
// pixels and text rows, beeps, and a run that must end well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/state.h"

using Bytes = std::vector<uint8_t>;

// A mode 9 picture whose row y has the colour 1 + y % 15 (never black), so that any
// shift or blanking of rows shows; then the flag byte.
inline Bytes stripedPicture(uint8_t flags) {
  Bytes bytes{9};
  for (int y = 0; y < 350; ++y) {
    uint8_t colour = static_cast<uint8_t>(1 + y % 15);
    for (uint8_t count : {255, 255, 134}) {
      bytes.push_back(colour);
      bytes.push_back(count);
    }
  }
  bytes.push_back(flags);
  return bytes;
}

inline const std::vector<uint8_t>& screen() {
  return pc::displayState().pages[0];
}
inline uint8_t screenPixel(int x, int y) {
  return screen()[static_cast<size_t>(y) * 640 + x];
}

// One row of the screen read back as text.
inline std::string textRow(const std::string& screenText, int row) {
  size_t start = 0;
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = screenText.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  return screenText.substr(start, screenText.find('\n', start) - start);
}

// Runs the program on the host; it must end by returning or by ending the program.
inline void expectRuns(HeadlessHost& host, const std::function<void()>& program) {
  EXPECT_EQ(runHeadless(host, program), 0) << "a run-time error or a stopped run";
}

inline int beeps(const HeadlessHost& host) {
  return static_cast<int>(std::count_if(host.tones().begin(), host.tones().end(),
                                        [](const ToneRecord& tone) { return tone.isBeep; }));
}
