/*
 * Plays a scripted war with one counted file or printer fault per run and compares each outcome
 * with a clean one. playSweepWar plays a single war in its own game folder, and outcomeDifferences
 * describes what changed. runSweep deals the runs out to forked workers; a child's memory does not
 * reach the parent, so each worker writes a text report that the parent reads after waiting for
 * it. The words start, failed and done in that report must stay the same in workThrough and
 * readReport.
 */
#include "tests/wars/fault_sweep.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/headless_host.h"
#include "host/headless/run_headless.h"
#include "pc/errors.h"
#include "pc/host.h"
#include "shell/error_box.h"
#include "tests/support/file_text.h"
#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;

const char totalsMarker[] = "Total Neatral Deaths are";

std::string sweepScript() {
  return fileText(fs::path(SKARNFELD_SOURCE_DIR) / "tests" / "wars" / "fault_sweep.script");
}

// Keeps the casualty total lines of each strike, taken once while the totals are shown.
class TotalsHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::vector<std::string> totals;

  void service(double until, bool waitingForInput) override {
    // The same screen can be serviced many times while it waits, so the totals are taken only on
    // the change from not shown to shown. Calls that do not wait for input leave onTotals alone.
    if (waitingForInput) {
      bool shown = screenShows(totalsMarker);
      if (shown && !onTotals) totals.push_back(totalLines(screenText()));
      onTotals = shown;
    }
    HeadlessHost::service(until, waitingForInput);
  }

 private:
  bool onTotals = false;

  // A search with rfind from position 0 can match only at the start of a row, so rows with "Total
  // " further along are left out.
  static std::string totalLines(const std::string& screen) {
    std::istringstream rows(screen);
    std::string lines;
    for (std::string row; std::getline(rows, row);)
      if (row.rfind("Total ", 0) == 0) lines += row + "\n";
    return lines;
  }
};

std::vector<std::string> fileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order; without sorting, equal folders could compare as
  // different.
  std::sort(names.begin(), names.end());
  return names;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
  return text;
}

// The first printer line that differs, and how many lines were lost or doubled.
std::string printedDifference(const std::vector<std::string>& clean,
                              const std::vector<std::string>& faulty) {
  if (clean == faulty) return "";
  size_t at = 0;
  while (at < clean.size() && at < faulty.size() && clean[at] == faulty[at]) ++at;
  std::ostringstream text;
  text << "printed " << faulty.size() << " lines instead of " << clean.size() << "; from line "
       << at + 1 << " on: '" << (at < faulty.size() ? faulty[at] : "(none)") << "' instead of '"
       << (at < clean.size() ? clean[at] : "(none)") << "'\n";
  return text.str();
}

std::string bytesDifference(const std::vector<uint8_t>& clean, const std::vector<uint8_t>& faulty) {
  if (clean == faulty) return "";
  // If one file is the beginning of the other, this ends at the shorter length. The byte is
  // reported counting from 0, unlike the printed lines.
  size_t at = 0;
  while (at < clean.size() && at < faulty.size() && clean[at] == faulty[at]) ++at;
  std::ostringstream text;
  text << "TOP10.DAT has " << faulty.size() << " bytes instead of " << clean.size()
       << ", the first different at byte " << at << "\n";
  return text.str();
}

// One fault to try: `at` is the count at which it strikes, among file operations or printer lines
// according to the kind.
struct SweepRun {
  FaultKind kind;
  int64_t at;
};

const char* kindName(FaultKind kind) {
  return kind == FaultKind::file ? "file" : "printer";
}

// One worker's share of the runs; every run is announced before it starts, so that a
// run that kills the worker can be named.
void workThrough(const WarOutcome& clean, const std::vector<SweepRun>& runs, size_t first,
                 size_t step, const fs::path& report) {
  std::ofstream out(report, std::ios::trunc);
  // Workers take turns through the list without talking to each other: with 10 runs and 4 workers,
  // worker 1 takes runs 1, 5 and 9.
  for (size_t i = first; i < runs.size(); i += step) {
    const SweepRun& run = runs[i];
    // Flushed at once, since bytes still in the buffer are lost when the run kills the process.
    out << "start " << kindName(run.kind) << ' ' << run.at << '\n' << std::flush;
    bool file = run.kind == FaultKind::file;
    CountedFault fault{run.at, file ? sweepFileError : sweepPrinterError};
    WarOutcome faulty = file ? playSweepWar(fault) : playSweepWar(std::nullopt, fault);
    std::string differences = outcomeDifferences(clean, faulty, pc::errorMessageText(fault.number));
    if (differences.empty()) continue;
    // The line count goes ahead of the text so that the reader takes exactly that many lines and
    // does not mistake words in them for report words. It relies on each difference ending with a
    // line end.
    int lines = static_cast<int>(std::count(differences.begin(), differences.end(), '\n'));
    out << "failed " << lines << '\n' << differences << std::flush;
  }
  out << "done\n";
}

// Reads a worker's report; a worker that did not finish failed at its last started run.
void readReport(const fs::path& report, bool workerFinished, SweepResult& result) {
  std::ifstream in(report);
  SweepRun current{FaultKind::file, 0};
  bool started = false, done = false;
  for (std::string word; in >> word;) {
    if (word == "start") {
      std::string kind;
      in >> kind >> current.at;
      current.kind = kind == "file" ? FaultKind::file : FaultKind::printer;
      started = true;
      ++result.runs;
    } else if (word == "failed") {
      int lines = 0;
      in >> lines;
      // Skips the line end that >> leaves after the number; otherwise the first getline would
      // return an empty line and the last real one would be left over.
      in.ignore();
      std::string differences;
      for (std::string line; lines-- > 0 && std::getline(in, line);) differences += line + "\n";
      result.failures.push_back({current.kind, current.at, differences});
    } else if (word == "done") {
      done = true;
    }
  }
  // Both signs are needed: the closing word and a normal exit with status 0. A worker that never
  // started a run, or left no report, is entered as a file fault at 0.
  if (!done || !workerFinished)
    result.failures.push_back({current.kind, started ? current.at : 0, "the run did not end\n"});
}

}  // namespace

// The seed and the script are the same in every run, so the injected fault is what sets one run
// apart from another.
WarOutcome playSweepWar(std::optional<CountedFault> fileFault,
                        std::optional<CountedFault> printerFault) {
  GameFolder folder;
  HeadlessHost::Options options;
  options.seed = 1;
  options.limitSeconds = 3600;
  options.keepTones = false;
  options.failFile = fileFault;
  options.failPrinter = printerFault;
  TotalsHost host(options);
  host.setScript(sweepScript());
  // This global outlives a run; without clearing it, a war that showed no error box would report
  // the previous war's error.
  lastErrorText.clear();
  WarOutcome outcome;
  outcome.exitCode = runHeadless(host);
  outcome.scriptFinished = host.scriptFinished();
  outcome.totals = host.totals;
  // Must be read while `folder` lives, because its destructor deletes the files. A missing file
  // gives an empty vector.
  outcome.topTen = folder.readFile("TOP10.DAT");
  outcome.files = fileNames(folder.path());
  outcome.printed = host.printerLines();
  outcome.lastError = lastErrorText;
  outcome.fileOperations = host.fileOperations();
  outcome.printerLines = host.printerLinesTried();
  outcome.fileRuns = host.fileOperationRuns();
  return outcome;
}

// An empty result means that the war recovered fully. Operation counts are not compared, as a
// retried operation may raise them.
std::string outcomeDifferences(const WarOutcome& clean, const WarOutcome& faulty,
                               const std::string& expectedError) {
  std::ostringstream text;
  if (faulty.exitCode != clean.exitCode)
    text << "exit code " << faulty.exitCode << " instead of " << clean.exitCode << "\n";
  if (!faulty.scriptFinished) text << "the script did not reach its end\n";
  if (faulty.lastError != expectedError)
    text << "the error box showed '" << faulty.lastError << "', not '" << expectedError << "'\n";
  if (faulty.totals != clean.totals)
    text << "casualty totals\n"
         << joined(faulty.totals, "--\n") << "instead of\n"
         << joined(clean.totals, "--\n");
  text << bytesDifference(clean.topTen, faulty.topTen);
  if (faulty.files != clean.files)
    text << "files left: " << joined(faulty.files, " ") << " instead of "
         << joined(clean.files, " ") << "\n";
  text << printedDifference(clean.printed, faulty.printed);
  return text.str();
}

SweepResult runSweep(const WarOutcome& clean, const std::vector<int64_t>& fileOps,
                     const std::vector<int64_t>& printerLines, int jobs) {
  std::vector<SweepRun> runs;
  for (int64_t at : fileOps) runs.push_back({FaultKind::file, at});
  for (int64_t at : printerLines) runs.push_back({FaultKind::printer, at});
  // Keeps the workers between one and the number of runs: 8 jobs for 3 runs make 3 workers, and 0
  // jobs make 1. The inner max keeps the upper bound from falling below the lower when there are
  // no runs, which clamp does not allow.
  size_t workers = std::clamp<size_t>(jobs, 1, std::max<size_t>(runs.size(), 1));
  // The process id keeps the reports of sweeps running side by side apart.
  fs::path reports = fs::temp_directory_path() / ("skarnfeld-sweep-" + std::to_string(getpid()));
  fs::create_directories(reports);
  std::vector<pid_t> children;
  for (size_t worker = 0; worker < workers; ++worker) {
    // The child starts with a copy of `clean` and `runs`, so nothing has to be sent to it.
    pid_t child = fork();
    if (child == 0) {
      workThrough(clean, runs, worker, workers, reports / std::to_string(worker));
      _exit(0);  // nothing of the test framework runs in the worker
    }
    children.push_back(child);
  }
  SweepResult result;
  for (size_t worker = 0; worker < workers; ++worker) {
    int status = 0;
    // A failed fork left -1 here. It must not reach waitpid, where -1 means any child and would
    // take another worker's status; the worker counts as unfinished instead.
    bool finished = children[worker] > 0 && waitpid(children[worker], &status, 0) > 0 &&
                    WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Reports are read in worker order, so failures come grouped by worker and not in the order of
    // the runs.
    readReport(reports / std::to_string(worker), finished, result);
  }
  fs::remove_all(reports);
  return result;
}
