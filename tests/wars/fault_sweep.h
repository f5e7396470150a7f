#pragma once
// The fault sweep: one scripted war, played fault-free and then once for every file
// operation and every printed line it performs, each failed once in turn and answered
// at the error box. Every run must end as the fault-free one does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/counted_faults.h"
#include "pc/errors.h"

// How one run of the sweep's war ended.
struct WarOutcome {
  int exitCode = -1;
  bool scriptFinished = false;
  std::vector<std::string> totals;  // the casualty total lines of each strike
  std::vector<uint8_t> topTen;      // TOP10.DAT as the war left it
  std::vector<std::string> files;   // the game folder's file names afterwards
  std::vector<std::string> printed;
  std::string lastError;  // the message of the last error box shown, or ""
  int64_t fileOperations = 0, printerLines = 0;
  std::vector<FileOperationRun> fileRuns;
};

enum class FaultKind { file, printer };

// Plays the war in a fresh game folder, failing the given operation once.
WarOutcome playSweepWar(std::optional<CountedFault> fileFault = std::nullopt,
                        std::optional<CountedFault> printerFault = std::nullopt);

// What makes `faulty` end differently from `clean`, a line each; empty when nothing does.
std::string outcomeDifferences(const WarOutcome& clean, const WarOutcome& faulty,
                               const std::string& expectedError);

// One failing run of a sweep: which operation and what went wrong.
struct SweepFailure {
  FaultKind kind;
  int64_t at;
  std::string differences;
};

struct SweepResult {
  int64_t runs = 0;
  std::vector<SweepFailure> failures;
};

// Runs the war once for every K of `fileOps` (file faults) and of `printerLines`
// (printer faults), spread over `jobs` forked processes.
SweepResult runSweep(const WarOutcome& clean, const std::vector<int64_t>& fileOps,
                     const std::vector<int64_t>& printerLines, int jobs);

// The errors the sweep raises: passing troubles that a key press after mending them cures.
constexpr int sweepFileError = pc::errDiskNotReady;
constexpr int sweepPrinterError = pc::errOutOfPaper;
