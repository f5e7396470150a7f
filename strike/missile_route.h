#pragma once
// Where a missile's head stands on its route after flying a given distance.
#include <cstdint>

struct ScreenPoint {
  int16_t x = 0, y = 0;
  friend bool operator==(ScreenPoint, ScreenPoint) = default;
};

// The map is this wide and wraps around at its side edges.
constexpr int mapWidth = 640;

// The rounded head position `distance` pixels from `launch` towards `target` (screen
// coordinates). Launch and target 320 pixels or more apart horizontally fly across the
// map edge. A head that has flown its whole route stands on its target, so a missile
// whose head would jump past the target pixel, or that starts on it, still arrives.
ScreenPoint missileHead(ScreenPoint launch, ScreenPoint target, float distance);
