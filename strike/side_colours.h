#pragma once
// Colours of the strike screen by side (1 NATO, 2 WTO, 3 neutral) or by player.

inline int cityDotColour(int side) {
  return side == 1 ? 12 : side == 2 ? 11 : 15;
}
inline int trailColour(int player) {
  return player == 1 ? 11 : 12;
}
// Report lines, casualty totals and the inside of a new hit marker.
inline int reportColour(int side) {
  return side == 1 ? 9 : side == 2 ? 12 : 10;
}
constexpr int markerRimColour = 14;
// Rim and inside of the mark of a city hit earlier in the war.
constexpr int earlierHitColour = 0;
