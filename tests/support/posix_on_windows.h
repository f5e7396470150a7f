#pragma once
// Header-only: the POSIX calls that the tests make and Windows's C library lacks
// (setenv, unsetenv, mkdtemp), made of its own. The Windows build of the tests includes
// it before anything else.
#include <direct.h>
#include <stdlib.h>
#include <string.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
  // An empty value removes the variable.
  return _putenv_s(name, "") == 0 ? 0 : -1;
}

inline char* mkdtemp(char* pattern) {
  size_t size = strlen(pattern) + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[4096];
    if (size > sizeof name) return nullptr;
    memcpy(name, pattern, size);
    if (_mktemp_s(name, size) != 0) return nullptr;
    if (_mkdir(name) == 0) {
      memcpy(pattern, name, size);
      return pattern;
    }
  }
  return nullptr;
}
