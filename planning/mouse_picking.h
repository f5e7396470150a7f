#pragma once
// The game's mouse operations, in text cells of the current mode, and the picking of
// a listed name: one click highlights it, a second click on it chooses it.
#include <string>

#include "planning/screen_name_map.h"

struct MouseStatus {
  bool left = false, right = false, middle = false;
  int row = 0, column = 0;
};
struct MouseReleases {
  int count = 0;
  int row = 0, column = 0;  // pointer at the last release
};

// Number of buttons, 0 without a driver; sets whether the other operations act.
int mouseReset();
void mouseShow();
void mouseHide();
MouseStatus mouseStatus();
MouseReleases mouseReleases(int button);  // 0 left

// Polls once; on a pick `answer` receives the 15-character name, otherwise it is left
// as it was. A key typed while a name is highlighted ends the highlight without a pick. The caller
// repeats it until a name comes back.
void mousePick(const ScreenNameMap& map, std::string& answer);
