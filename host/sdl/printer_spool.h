#pragma once
// The printer: with a default printer each printout becomes one text job for it
// (print_job.h), closed after two seconds without a new line; without one every line is
// appended to PRINTER.TXT in the current directory. Standard output says where each
// printout goes, in one line as it starts.
#include <memory>
#include <string>

#include "host/sdl/print_job.h"

class PrinterSpool {
 public:
  PrinterSpool() = default;
  ~PrinterSpool();
  PrinterSpool(const PrinterSpool&) = delete;
  PrinterSpool& operator=(const PrinterSpool&) = delete;

  // Prints one line (CR LF is added) at host time `now`. Throws RuntimeError "Device
  // fault" when the printer cannot take it or failed on the last job, "Device I/O error"
  // when PRINTER.TXT cannot be written.
  void printLine(const std::string& text, double now);
  // Closes the open job once two seconds have passed since its last line.
  void closeIdleJob(double now);
  // When the open job is due to close, or a time in the far future without one.
  double jobDeadline() const;
  // Closes any open job (at the end of the program).
  void finish();

 private:
  void announce() const;
  void closeJob();
  std::unique_ptr<PrintJob> job;
  std::string queue;  // where the current printout goes; empty: PRINTER.TXT
  bool printoutOpen = false;
  double lastLine = 0;
  bool lastJobFailed = false;
};
