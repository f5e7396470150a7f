#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "host/sdl/process_start.h"
#include "host/sdl/wide_text_windows.h"

namespace {

bool leadsNowhere(DWORD stream) {
  HANDLE handle = GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
         GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

UINT startingCodePage = 0;
bool errorRedirected = false;

void restoreCodePage() {
  SetConsoleOutputCP(startingCodePage);
}

}  // namespace

// The narrow argv holds the arguments in the ANSI code page; the wide command line holds
// every character the player typed.
std::vector<std::string> launchArguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!wide) return arguments;
  for (int k = 1; k < count; ++k) arguments.push_back(utf8FromWide(wide[k]));
  LocalFree(wide);
  return arguments;
}

void useStartingConsole() {
  bool out = leadsNowhere(STD_OUTPUT_HANDLE), error = leadsNowhere(STD_ERROR_HANDLE);
  errorRedirected = !error;
  if ((!out && !error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (error) std::freopen("CONOUT$", "w", stderr);
  // The messages are UTF-8; the console's own code page comes back when the program ends.
  startingCodePage = GetConsoleOutputCP();
  if (startingCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreCodePage);
}

// A console the game was started from is no help: its prompt is back before the window.
bool standardErrorUnseen() {
  return !errorRedirected;
}
