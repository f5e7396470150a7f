#pragma once
// Runs of the runner's --record and --replay inside the test (header-only): the exit
// code with what was said on standard error, and the printed lines of the strikes.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_runner.h"
#include "tests/support/file_text.h"

struct RunnerRun {
  int exitCode;
  std::string errors;
};

inline RunnerRun runRunner(const std::vector<std::string>& arguments) {
  std::ostringstream errors;
  std::streambuf* saved = std::cerr.rdbuf(errors.rdbuf());
  const int exitCode = runHeadlessCommand(arguments);
  std::cerr.rdbuf(saved);
  return {exitCode, errors.str()};
}

inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The printed lines of every strike in OUT/speech.txt, from its countdown's "IGNITION !"
// to the end of its instant replay, in order.
inline std::vector<std::string> strikeLines(const std::filesystem::path& out) {
  std::vector<std::string> strikes;
  bool inStrike = false;
  for (const std::string& line : textLines(fileText(out / "speech.txt"))) {
    if (line == "line IGNITION !") inStrike = true;
    if (inStrike) strikes.push_back(line);
    if (line == "line 1,010,101") inStrike = false;
  }
  return strikes;
}

inline int strikeCount(const std::vector<std::string>& strikes) {
  return static_cast<int>(std::count(strikes.begin(), strikes.end(), "line IGNITION !"));
}
