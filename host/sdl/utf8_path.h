#pragma once
// Paths to and from the UTF-8 text of the command line and the terminal (header-only).
// On POSIX the bytes stay as they are; on Windows the path's UTF-16 is converted.
#include <filesystem>
#include <string>

inline std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
