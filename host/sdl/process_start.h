#pragma once
// What the program is started with: its arguments, as UTF-8, and the console it was
// started from for its messages. POSIX gives both as they are (process_start_posix.cpp).
// The Windows game is a window program, so that a start from the desktop opens no console
// beside the window; started from a console it writes there (process_start_windows.cpp).
#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> launchArguments(int argc, char** argv);
// Lets standard output and standard error reach the console the program was started from
// when they lead nowhere; they stay as they are when they were redirected.
void useStartingConsole();
// Whether the player may not see standard error, so that an error that ends the game is
// shown in a message box too: on POSIX when it is not a terminal (a start from the
// desktop's menu); on Windows unless it was redirected to a file or a pipe.
bool standardErrorUnseen();
