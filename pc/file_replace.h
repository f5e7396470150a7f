#pragma once
// Replacing a whole file so that it never stands half-written: the new contents go
// to a fresh file beside it, are flushed to disk and then renamed over the old one.
#include <cstdint>
#include <span>
#include <string>

namespace pc {

// `name` is a plain name in the current directory. Afterwards it holds the new
// contents. A failure (disk full, write refused, an old file the player may not write)
// raises a run-time error and leaves `name` exactly as it was.
void replaceFile(const std::string& name, std::span<const uint8_t> contents);

// The name of the fresh file that replaceFile writes before the rename. Injected faults
// of "open" and "write" name this file, those of "rename" the replaced one.
std::string replacementName(const std::string& name);

}  // namespace pc
