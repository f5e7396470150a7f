#pragma once
// The seam below the device services: what a host (SDL window or headless runner)
// provides. The services keep all PC state; the host only presents, delivers input,
// sounds tones, tells the time and takes printer lines.
#include <cstdio>
#include <optional>
#include <string>

namespace pc {

// What the program waits for: any key, a typed line, or a pick (keys and the mouse
// polled while the pointer is shown, as on the planning screens); link is a wait for
// the other player's machine (pc/link.h), which a key may end too; none once it is over.
enum class InputWait { none, key, line, pick, link };

class Host {
 public:
  virtual ~Host() = default;

  // Seconds on a steady clock since the host started (virtual in the headless host).
  virtual double monotonicSeconds() = 0;
  // Seconds since local midnight, 0 <= value < 86400.
  virtual double secondsSinceMidnight() = 0;

  // Lets the host do its work: deliver pending keys and mouse events (through
  // deliverKey, deliverShiftPress and the mouse functions of keyboard.h) and present a
  // frame when one is due. When `until` lies in the future the host waits until then;
  // with `waitingForInput` it returns early once a key or mouse event has arrived.
  // `waitingForInput` also tells the host that the program is waiting for the user.
  virtual void service(double until, bool waitingForInput) = 0;

  // Called by cheap services (the clock, drawing) so a host can present promptly or,
  // in the headless host, let virtual time pass for a poll.
  virtual void tick() {}

  // The program waits for the next display refresh (vertical retrace).
  virtual void waitRetrace() = 0;

  // A speaker tone of `seconds` starting at monotonic time `start` (never earlier
  // than the end of the tone before it).
  virtual void soundTone(double start, int frequency, double seconds, bool isBeep) = 0;
  // How long before the end of a sounding tone the next one may be queued, so that
  // an audio device with a buffer never runs dry between tones.
  virtual double toneLead() { return 0.0; }

  // Text printed before any screen mode is set, when the PC shows its text console
  // (line ends as "\n"). The terminal's standard error shows it unless a host keeps it.
  virtual void consoleText(const std::string& text) { std::fputs(text.c_str(), stderr); }

  // One printed line, without its line end. Throws RuntimeError on a printer failure.
  virtual void printLine(const std::string& text) = 0;

  // Fault injection for tests: an error number to raise for this file operation
  // ("open", "read", "write", "delete"), or 0. A non-zero answer for "openWrite" makes
  // the file's write access refused, so that it opens for reading only.
  virtual int fileFault(const std::string& /*operation*/, const std::string& /*name*/) { return 0; }

  // A file's new contents are complete on disk (a replaced file, or a written file
  // closed), so a host that keeps files elsewhere can store them now.
  virtual void fileWritten(const std::string& /*name*/) {}

  // A fixed seed that replaces the clock at start-up, for repeatable runs.
  virtual std::optional<double> fixedSeed() { return std::nullopt; }

  // Whether a mouse driver is installed.
  virtual bool mousePresent() { return false; }

  // For hosts that pass the game's text on (speech, screen readers). `text` is printed
  // from `row`, `column` of the active page, then the line ends when `endLine` is set;
  // the echo of a typed line is printed through here too.
  virtual void textPrinted(int /*row*/, int /*column*/, const std::string& /*text*/,
                           bool /*endLine*/) {}
  // A key of a line being typed takes effect, just before its echo is printed: the
  // character added, or with `erased` the character that Backspace removes.
  virtual void lineEdited(char /*character*/, bool /*erased*/) {}

  // A game message for the other player's machine (pc/link.h). A host without a link
  // drops it.
  virtual void linkSend(const std::string& /*json*/) {}
  // The player left the room (pc::leaveLink). A host that closes its link then sets no
  // seat (setLinkSeat(0)), so that the menu plays at one keyboard again, and says so; one
  // that keeps its link returns false.
  virtual bool linkLeft() { return false; }

  // The program begins to wait for `kind` of input, or with none stops waiting. Told
  // once a change, so that a host can offer help around the picture.
  virtual void inputAwaited(InputWait /*kind*/) {}
};

void installHost(Host* host);
Host& host();

}  // namespace pc
