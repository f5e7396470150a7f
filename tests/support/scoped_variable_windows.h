#pragma once
// Header-only: an environment variable of the test process set for a scope and put back
// as it was after it (Windows's wide variables, which the game reads).
#include <windows.h>

#include <optional>
#include <string>

class ScopedVariable {
 public:
  // A null value removes the variable for the scope.
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name(name) {
    if (DWORD length = GetEnvironmentVariableW(name, nullptr, 0)) {
      std::wstring old(length, L'\0');
      old.resize(GetEnvironmentVariableW(name, old.data(), length));
      previous = old;
    }
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedVariable() {
    SetEnvironmentVariableW(name.c_str(), previous ? previous->c_str() : nullptr);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name;
  std::optional<std::wstring> previous;
};
