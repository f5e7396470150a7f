#pragma once
// The headless host: a virtual clock, scripted keys and mouse, captured frames,
// tones and printer lines. It carries the tests and the skarnfeld-headless runner.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/common/announcement.h"
#include "host/common/link_channel.h"
#include "host/headless/counted_faults.h"
#include "pc/host.h"
#include "pc/screen.h"

struct ToneRecord {
  double start;  // virtual seconds since the host started
  int frequency;
  double ticks;  // length in clock ticks
  bool isBeep;
};

// Thrown by the headless host to stop a run: 3 when the virtual clock passes the
// limit, 4 when an `expect` was still unmet then.
struct HeadlessStop {
  int exitCode;
};

class HeadlessHost : public pc::Host {
 public:
  struct Options {
    double startTimeOfDay = 12 * 3600.0;  // the PC clock at virtual time 0
    double limitSeconds = 3600.0;
    bool mouse = false;
    std::optional<double> seed;
    std::string outDir;  // where `shot` and the logs (sound.log, waits.log...) go; empty: nowhere
    bool keepTones = true;  // tones() holds every tone; long runs log them to sound.log only
    bool keepAnnouncements = false;  // announcements() holds the line feed's; else speech.txt only
    // The K-th file operation (open, read, write, delete, rename) or printed line fails once.
    std::optional<CountedFault> failFile, failPrinter;
    // A wait for any key is answered with Enter this many seconds after it began (a
    // replay, which asks nothing); none: only the script presses keys.
    std::optional<double> answerKeyWaits;
    // The link of a network war (not owned); none: the game has no link.
    LinkChannel* link = nullptr;
  };
  HeadlessHost();
  explicit HeadlessHost(Options options);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // The runner's script language (see docs/headless.md), carried out as the program
  // waits for input.
  void setScript(const std::string& scriptText);
  bool scriptFinished() const;

  // Direct input for unit tests: queued like typed keys, delivered at the next poll.
  void queueKeys(const std::string& text);  // each byte one key; "\r" is Enter
  void queueKey(const std::string& key);    // one key, possibly a two-character code
  void queueShiftPress();
  void moveMouse(int x, int y);
  void clickMouse();

  // Fault injection: the next `times` matching operations fail with the error number.
  void failFileOperation(const std::string& operation, const std::string& name, int number,
                         int times);
  void failPrinter(int number, int times);

  // Sets the PC's time of day from now on, the virtual clock going on as it was (a
  // replay starts each strike at the time of day it was fought at).
  void setTimeOfDay(double seconds);

  // What the program produced.
  const std::vector<ToneRecord>& tones() const;
  const std::vector<std::string>& printerLines() const;
  std::string screenText() const;                 // the visible page decoded, a line a text row
  bool screenShows(const std::string& text);      // within one row; decoded once per change
  void writeShot(const std::string& path) const;  // PNG of the visible page (and .txt)
  uint64_t retraces() const;
  // The line feed's announcements so far, in order (speech.txt has them too).
  const std::vector<Announcement>& announcements() const;
  // File operations and printer lines tried so far, failed ones included.
  int64_t fileOperations() const;
  int64_t printerLinesTried() const;
  const std::vector<FileOperationRun>& fileOperationRuns() const;

  // Host interface
  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
  void service(double until, bool waitingForInput) override;
  void tick() override;  // a clock poll: half a millisecond of virtual time passes
  void waitRetrace() override;
  void soundTone(double start, int frequency, double seconds, bool isBeep) override;
  void printLine(const std::string& text) override;
  void consoleText(const std::string& text) override;  // kept and shown on standard error
  int fileFault(const std::string& operation, const std::string& name) override;
  std::optional<double> fixedSeed() override;
  bool mousePresent() override;
  void textPrinted(int row, int column, const std::string& text, bool endLine) override;
  void lineEdited(char character, bool erased) override;
  void inputAwaited(pc::InputWait kind) override;  // a line of waits.log
  void linkSend(const std::string& json) override;

 private:
  friend int runHeadless(HeadlessHost& host, const std::function<void()>& program);
  void beginRun();   // the PC state was reset: forget what was read from its screen
  void finishRun();  // flush sound.log, printer.txt, speech.txt and waits.log
  struct Impl;
  Impl* impl;
};
