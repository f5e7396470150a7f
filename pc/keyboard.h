#pragma once
// The keyboard: single keys from the type-ahead buffer and typed lines.
#include <string>

namespace pc {

// The next key in the type-ahead buffer, or "" when none waits.
std::string readKey();
// Whether a key waits in the type-ahead buffer; it stays there.
bool keyWaiting();

enum class InputForm { wholeLine, singleItem };
struct InputOptions {
  InputForm form = InputForm::wholeLine;
  bool questionMark = false;
  bool stayOnLine = false;
};
std::string inputLine(const std::string& prompt, InputOptions options);

}  // namespace pc
