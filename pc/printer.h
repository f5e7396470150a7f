#pragma once
// The printer, one line at a time.
#include <string>
#include <vector>

#include "pc/text.h"

namespace pc {

void printerLine(const std::string& text);
// A line formatted as printUsing formats it.
void printerLine(const std::string& templ, const std::vector<UsingValue>& values);

}  // namespace pc
