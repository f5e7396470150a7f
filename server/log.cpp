/*
 * Formats one log line, with a UTC time to the millisecond and its level, and writes it to
 * standard error.
 */
#include "server/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return "info";
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return "";
}

}  // namespace

void logLine(LogLevel level, std::string_view text) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The part of the time below a second: 1234567 ms since the epoch leaves 567.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  const size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  // Goes on where strftime stopped: 19 characters, then 6 such as ".125Z ", which fit the 32 with
  // the closing zero.
  std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ ", static_cast<int>(millis));
  // One write a line, so that lines never interleave with other output.
  const std::string line = std::string(stamp) + levelName(level) + " " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
