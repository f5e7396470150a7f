#pragma once
// The server's log on standard error: one line an event, with its UTC time and level,
// "2026-05-01T09:30:00.125Z error cannot save room K7QM-2XPA: disk I/O error".
#include <string_view>

enum class LogLevel { info, warning, error };

void logLine(LogLevel level, std::string_view text);
