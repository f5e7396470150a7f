/*
 * Parses K:ERROR by splitting at the first colon and reading each side as a whole number.
 */
#include "host/headless/counted_faults.h"

#include <charconv>

namespace {

template <typename Number>
bool readWhole(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" leaves last before end and is
  // refused.
  return !text.empty() && error == std::errc() && last == end;
}

}  // namespace

CountedFault parseCountedFault(const std::string& text) {
  size_t colon = text.find(':');
  CountedFault fault;
  // A second colon fails too: "3:53:1" leaves "53:1" for the error number.
  if (colon == std::string::npos || !readWhole(text.substr(0, colon), fault.at) ||
      !readWhole(text.substr(colon + 1), fault.number) || fault.at < 1 || fault.number < 1 ||
      fault.number > 255)
    throw std::invalid_argument(
        "needs K:ERROR (K from 1, ERROR a run-time error number 1 to 255), not '" + text + "'");
  return fault;
}
