/*
 * Sends printed lines to a queue job or to the fallback file, choosing between them once as a
 * printout starts. The time of the last line decides whether the next one continues that printout
 * or begins another. A job can still fail while it is being closed, so closeJob keeps the result
 * in lastJobFailed and the next printLine raises it before printing.
 */
#include "host/sdl/printer_spool.h"

#include <cstdio>
#include <filesystem>

#include "host/sdl/utf8_path.h"
#include "pc/errors.h"

namespace {

constexpr double idleClose = 2.0;
const char* const fallbackFile = "PRINTER.TXT";

}  // namespace

PrinterSpool::~PrinterSpool() {
  finish();
}

void PrinterSpool::printLine(const std::string& text, double now) {
  // Lines less than two seconds apart belong to one printout, which goes to one place.
  if (printoutOpen && now - lastLine >= idleClose) closeJob();
  if (lastJobFailed) {
    lastJobFailed = false;
    pc::raiseError(pc::errDeviceFault);
  }
  if (!printoutOpen) {
    queue = defaultPrintQueue();
    announce();
  }
  printoutOpen = true;
  lastLine = now;
  std::string line = text + "\r\n";
  if (queue.empty()) {
    FILE* file = std::fopen(fallbackFile, "ab");
    bool written = file && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) pc::raiseError(pc::errDeviceIoError);
    return;
  }
  if (!job) job = std::make_unique<PrintJob>(queue);
  if (!job->write(line)) {
    closeJob();
    // This failure is raised at once, so the flag that closeJob may have set is cleared; the next
    // line would otherwise report the same job again.
    lastJobFailed = false;
    pc::raiseError(pc::errDeviceFault);
  }
}

void PrinterSpool::announce() const {
  std::error_code error;
  std::filesystem::path file = std::filesystem::absolute(fallbackFile, error);
  if (queue.empty()) {
    std::printf("Printing to %s\n", (error ? fallbackFile : utf8Of(file).c_str()));
  } else {
    std::printf("Printing to the print queue %s\n", queue.c_str());
  }
  std::fflush(stdout);
}

void PrinterSpool::closeJob() {
  printoutOpen = false;
  if (!job) return;
  lastJobFailed = !job->finish();
  job.reset();
}

void PrinterSpool::closeIdleJob(double now) {
  // A printout to the file holds nothing open between lines, so its end is left for printLine to
  // notice.
  if (job && now - lastLine >= idleClose) closeJob();
}

double PrinterSpool::jobDeadline() const {
  return job ? lastLine + idleClose : 1e300;
}

void PrinterSpool::finish() {
  closeJob();
}
