#pragma once
// Code page 437, the PC's character set, to and from UTF-8.
#include <string>

// Typed text (UTF-8) as code page 437 bytes; characters the PC character set lacks
// are dropped, and so are control characters.
std::string cp437FromUtf8(const std::string& text);

// Code page 437 bytes as UTF-8 text; bytes below 32 and 127 pass through unchanged.
std::string utf8FromCp437(const std::string& bytes);
