/*
 * Computes a head position from launch, target and distance alone, keeping nothing between calls.
 * missileHead first decides whether the route crosses the side edge, then whether it is complete,
 * and only then projects the distance along a straight line.
 */
#include "strike/missile_route.h"

#include <cmath>
#include <cstdlib>

namespace {

int16_t roundToPixel(float value) {
  return static_cast<int16_t>(std::nearbyint(value));
}

}  // namespace

ScreenPoint missileHead(ScreenPoint launch, ScreenPoint target, float distance) {
  const int sx = launch.x, sy = launch.y, tx = target.x, ty = target.y;
  const int h = std::abs(sx - tx);
  const bool acrossEdge = h >= mapWidth / 2;
  // Launch x 600 and target x 40 lie 560 apart, so the route across the edge is 640 - 560 = 80
  // pixels wide.
  const int across = acrossEdge ? mapWidth - h : h;
  if (distance >= std::hypot(static_cast<float>(across), static_cast<float>(sy - ty))) {
    return target;
  }

  float x = 0, y = 0;
  if (!acrossEdge) {
    if (sx != tx) {
      const float angle = std::atan(static_cast<float>(sy - ty) / static_cast<float>(sx - tx));
      // atan cannot tell left from right, so the sign turns both components round for a target on
      // the left.
      const float sign = sx > tx ? -1.0f : 1.0f;
      x = sx + sign * distance * std::cos(angle);
      y = sy + sign * distance * std::sin(angle);
    } else {
      x = static_cast<float>(sx);
      y = sy > ty ? sy - distance : sy + distance;
    }
    return {roundToPixel(x), roundToPixel(y)};
  }

  // Across the edge: a target far to the left is reached by flying out to the right.
  const bool flyingRight = sx > tx;
  ScreenPoint head;
  if (flyingRight) {
    const float angle = std::atan(static_cast<float>(ty - sy) / static_cast<float>(across));
    head = {roundToPixel(sx + distance * std::cos(angle)),
            roundToPixel(sy + distance * std::sin(angle))};
    // Brings the head back in at the other edge: x 645 becomes 5.
    if (head.x > mapWidth - 1) head.x -= mapWidth;
  } else {
    const float angle = std::atan(static_cast<float>(sy - ty) / static_cast<float>(across));
    head = {roundToPixel(sx - distance * std::cos(angle)),
            roundToPixel(sy - distance * std::sin(angle))};
    if (head.x < 0) head.x += mapWidth;
  }
  return head;
}
