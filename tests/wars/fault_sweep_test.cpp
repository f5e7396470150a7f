// The fault sweep through a whole war. ./test runs a sample: evenly spread operations and
// the first two of every run of reads or writes of a file, where a failure meets the game
// in a new state (no screen mode yet, a picture not begun). SKARNFELD_SWEEP=all
// (tests/longrun/fault_sweep.sh) fails every operation in turn.

#include "tests/wars/fault_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Without a setting a few evenly spread runs of each kind: the sample ./test can afford.
constexpr int64_t sampleRuns = 8;

int64_t runsOfEachKind() {
  const char* setting = std::getenv("SKARNFELD_SWEEP");
  if (!setting) return sampleRuns;
  if (std::string(setting) == "all") return INT64_MAX;
  return std::max<int64_t>(1, std::atoll(setting));
}

int jobs() {
  const char* setting = std::getenv("SKARNFELD_SWEEP_JOBS");
  return setting ? std::max(1, std::atoi(setting)) : 4;
}

// `wanted` of the operations 1 to `total`, evenly spread, the first and the last included.
std::vector<int64_t> spread(int64_t total, int64_t wanted) {
  std::vector<int64_t> chosen;
  if (wanted >= total) {
    for (int64_t at = 1; at <= total; ++at) chosen.push_back(at);
  } else if (wanted == 1) {
    chosen.push_back(1);
  } else {
    for (int64_t i = 0; i < wanted; ++i) chosen.push_back(1 + i * (total - 1) / (wanted - 1));
  }
  return chosen;
}

// The first two operations of every run of operations on one file, in order, within 1..total.
std::vector<int64_t> withRunStarts(std::vector<int64_t> chosen,
                                   const std::vector<FileOperationRun>& runs, int64_t total) {
  for (const FileOperationRun& run : runs) {
    for (int64_t at : {run.first, run.first + 1})
      if (at <= total) chosen.push_back(at);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

TEST(FaultSweep, EveryFailedOperationEndsTheWarAsTheFaultFreeOneEnds) {
  const WarOutcome clean = playSweepWar();
  ASSERT_EQ(clean.exitCode, 0);
  ASSERT_TRUE(clean.scriptFinished);
  ASSERT_EQ(clean.lastError, "") << "no box in the fault-free war";
  ASSERT_EQ(clean.totals.size(), 2u) << "two strikes";
  ASSERT_EQ(clean.topTen.size(), 220u) << "the name entered the Top 10";
  ASSERT_GT(clean.printed.size(), 100u) << "the city list was printed";
  ASSERT_EQ(clean.printerLines, static_cast<int64_t>(clean.printed.size()));

  const int64_t wanted = runsOfEachKind();
  const std::vector<int64_t> fileOps =
      withRunStarts(spread(clean.fileOperations, wanted), clean.fileRuns, clean.fileOperations);
  const std::vector<int64_t> printerLines = spread(clean.printerLines, wanted);
  auto start = std::chrono::steady_clock::now();
  SweepResult result = runSweep(clean, fileOps, printerLines, jobs());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(result.runs, static_cast<int64_t>(fileOps.size() + printerLines.size()));
  for (const SweepFailure& failure : result.failures) {
    ADD_FAILURE() << (failure.kind == FaultKind::file ? "file operation " : "printer line ")
                  << failure.at << " failed once:\n"
                  << failure.differences;
  }
  std::cout << "fault sweep: " << clean.fileOperations << " file operations, " << clean.printerLines
            << " printer lines; " << result.runs << " runs in " << seconds << " s on " << jobs()
            << " jobs, " << result.failures.size() << " failed\n";
  RecordProperty("runs", std::to_string(result.runs));
  RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
