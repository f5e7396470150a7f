#pragma once

namespace pc {

// The mouse driver's functions 0, 1, 2, 3 and 6, in pixels of the current mode.
// Without a driver: reset reports 0 buttons, status nothing held at (0, 0), no releases.
struct MouseDriverStatus {
  bool left = false, right = false, middle = false;
  int x = 0, y = 0;
};
struct MouseDriverReleases {
  int count = 0;
  int x = 0, y = 0;  // pointer at the last release
};

int mouseDriverReset();  // number of buttons, 0 without a driver
void mouseDriverShow();
void mouseDriverHide();
MouseDriverStatus mouseDriverStatus();
MouseDriverReleases mouseDriverReleases(int button);  // 0 left

}  // namespace pc
