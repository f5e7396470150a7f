// The runner's counted faults: the K-th file operation or printed line of a run fails once.

#include "host/headless/counted_faults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/errors.h"
#include "pc/file_replace.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/printer.h"
#include "tests/support/game_folder.h"

namespace {

// K counts from 1 and may exceed 32 bits, as 9000000000 does; the error number runs from 1 to 255.
TEST(CountedFaults, ReadsKAndTheErrorNumber) {
  struct Case {
    const char* text;
    int64_t at;
    int number;
  } good[] = {
      {"1:71", 1, 71}, {"56990:57", 56990, 57}, {"3:255", 3, 255}, {"9000000000:1", 9000000000, 1}};
  for (const Case& c : good) {
    CountedFault fault = parseCountedFault(c.text);
    EXPECT_EQ(fault.at, c.at) << c.text;
    EXPECT_EQ(fault.number, c.number) << c.text;
  }
  // The whole text has to match: blanks, a sign, a fraction, a third part or trailing letters are
  // refused rather than skipped, so a mistyped fault cannot quietly become another one.
  for (const char* bad : {"", "1", "1:", ":71", "0:71", "-1:71", "1:0", "1:256", "1:-5", "a:71",
                          "1:71x", "1 :71", "1: 71", "1:71:2", "1.5:71"})
    EXPECT_THROW(parseCountedFault(bad), std::invalid_argument) << "'" << bad << "'";
}

// The operations of a small program, each tried once; the result names the one that
// failed (counted from 1) and its error number.
struct Attempts {
  std::vector<std::pair<int, int>> failed;  // (operation, error number)
  // Both count attempts, so an operation or line that was made to fail is included.
  int64_t fileOperations = 0, printerLines = 0;
  std::vector<FileOperationRun> runs;
};

// Runs the program once in an empty folder with the given faults. The order of the operations
// matters, since writing, reading and deleting A.DAT need the open before them to have worked.
Attempts attemptAll(HeadlessHost::Options options) {
  GameFolder folder(GameFolder::empty);
  HeadlessHost host(options);
  Attempts result;
  const std::vector<std::function<void()>> operations = {
      [] { pc::openFile("A.DAT", 1, pc::FileKind::record, 2); },  // file 1
      [] {
        pc::writeRecord(1, std::vector<uint8_t>{1, 2});
      },  // file 2
      [] {
        std::vector<uint8_t> record(2);
        pc::readRecord(1, 1, record);  // file 3
      },
      [] { pc::closeFiles(); },                                   // no file operation
      [] { pc::printerLine("one"); },                             // printer 1
      [] { pc::replaceFile("B.DAT", std::vector<uint8_t>{7}); },  // file 4, 5 and 6
      [] { pc::deleteFile("A.DAT"); },                            // file 7
      [] {
        pc::printerLine("& #", {"two", 2});
      },  // printer 2
  };
  runHeadless(host, [&] {
    // Each operation has its own try, so a failure does not end the run and the later ones still
    // show whether the fault struck again. Exceptions other than pc::RuntimeError are not caught
    // here.
    for (size_t i = 0; i < operations.size(); ++i) {
      try {
        operations[i]();
      } catch (const pc::RuntimeError& error) {
        // This is the position in the program, not K: position 6 covers file operations 4 to 6,
        // while positions 4, 5 and 8 make none.
        result.failed.push_back({static_cast<int>(i + 1), error.number});
      }
    }
  });
  result.fileOperations = host.fileOperations();
  result.printerLines = host.printerLinesTried();
  result.runs = host.fileOperationRuns();
  return result;
}

TEST(CountedFaults, TheHostFailsTheKthOperationOnceAndCountsEveryOne) {
  using Failed = std::vector<std::pair<int, int>>;
  struct Case {
    std::optional<CountedFault> file, printer;
    Failed failed;           // (position in the program, error number)
    int64_t fileOperations;  // a failed step skips the steps of its operation after it
  } cases[] = {
      {std::nullopt, std::nullopt, {}, 7},
      // A failed open leaves nothing to write or read: those fail before any file operation.
      {CountedFault{1, pc::errDiskNotReady},
       std::nullopt,
       {{1, pc::errDiskNotReady},
        {2, pc::errBadFileMode},
        {3, pc::errBadFileMode},
        {7, pc::errFileNotFound}},
       5},
      {CountedFault{2, pc::errDiskFull}, std::nullopt, {{2, pc::errDiskFull}}, 7},
      {CountedFault{3, 72}, std::nullopt, {{3, 72}}, 7},
      {CountedFault{4, pc::errDiskNotReady},
       std::nullopt,
       {{6, pc::errDiskNotReady}},
       5},  // replacement's open
      {CountedFault{5, pc::errDiskFull}, std::nullopt, {{6, pc::errDiskFull}}, 6},  // its write
      {CountedFault{6, pc::errPermissionDenied},
       std::nullopt,
       {{6, pc::errPermissionDenied}},
       7},  // rename
      {CountedFault{7, pc::errPermissionDenied}, std::nullopt, {{7, pc::errPermissionDenied}}, 7},
      {CountedFault{8, pc::errDiskNotReady}, std::nullopt, {}, 7},  // past the last operation
      {std::nullopt, CountedFault{1, pc::errOutOfPaper}, {{5, pc::errOutOfPaper}}, 7},
      {std::nullopt, CountedFault{2, pc::errDeviceFault}, {{8, pc::errDeviceFault}}, 7},
      {CountedFault{3, 72},
       CountedFault{2, pc::errOutOfPaper},
       {{3, 72}, {8, pc::errOutOfPaper}},
       7},
  };
  for (const Case& c : cases) {
    HeadlessHost::Options options;
    options.failFile = c.file;
    options.failPrinter = c.printer;
    Attempts attempts = attemptAll(options);
    // 0 stands for no fault here, which is clear because K starts at 1.
    std::string name = "file " + std::to_string(c.file ? c.file->at : 0) + ", printer " +
                       std::to_string(c.printer ? c.printer->at : 0);
    EXPECT_EQ(attempts.failed, c.failed) << name;
    EXPECT_EQ(attempts.fileOperations, c.fileOperations) << name;
    // Two in every case: a failed line still counts, and no file fault keeps the lines from being
    // printed.
    EXPECT_EQ(attempts.printerLines, 2) << name;
  }
}

TEST(CountedFaults, TheHostNamesTheRunsOfOperationsOnOneFile) {
  // Default options set no fault, so all seven operations go through.
  std::vector<FileOperationRun> runs = attemptAll({}).runs;
  // No two neighbours share both operation and file, so each run holds one operation and its first
  // number is simply 1 to 7. The replacement is listed under B.DAT.new until the rename, which
  // goes by the final name.
  const std::vector<std::tuple<int64_t, std::string, std::string>> expected = {
      {1, "open", "A.DAT"},     {2, "write", "A.DAT"},     {3, "read", "A.DAT"},
      {4, "open", "B.DAT.new"}, {5, "write", "B.DAT.new"}, {6, "rename", "B.DAT"},
      {7, "delete", "A.DAT"},
  };
  // Stops the test on a wrong count, as the loop would otherwise index past the end of expected.
  ASSERT_EQ(runs.size(), expected.size());
  for (size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(std::tie(runs[i].first, runs[i].operation, runs[i].name), expected[i]) << i;
}

}  // namespace
