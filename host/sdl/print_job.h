#pragma once
// One printout sent to a printer of the system as one job of plain text. On POSIX the
// job is an `lp` process fed through a pipe (print_job_posix.cpp); on Windows a RAW
// document of the spooler (print_job_windows.cpp).
#include <memory>
#include <string>

// The system's default printer, or empty when there is none.
std::string defaultPrintQueue();

class PrintJob {
 public:
  // Starts a job on the printer `queue`; throws RuntimeError "Device fault" when the
  // system will not take one.
  explicit PrintJob(const std::string& queue);
  // Ends the job as finish does, if it was not ended.
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Sends bytes as they are; false when the printer no longer takes them.
  bool write(const std::string& bytes);
  // Ends the job; false when it failed.
  bool finish();

 private:
  struct Spooler;  // the system's side of the job
  std::unique_ptr<Spooler> spooler;
};
