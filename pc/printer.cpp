/*
 * Passes each line to the host's printer as one retriedOperation; the template form builds its
 * whole line before printing it.
 */
#include "pc/printer.h"

#include "pc/errors.h"
#include "pc/host.h"

namespace pc {

void printerLine(const std::string& text) {
  retriedOperation([&] { host().printLine(text); });
}

void printerLine(const std::string& templ, const std::vector<UsingValue>& values) {
  retriedOperation([&] {
    const std::string line = formatUsing(templ, values);
    host().printLine(line);
  });
}

}  // namespace pc
