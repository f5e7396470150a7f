/*
 * Draws a counter value as two digits built from one outline for each bar direction.
 * drawCountdownNumber walks the two place tables, asks which segments are lit and passes those to
 * drawSegment, which traces and fills them. Nothing is erased here, so the caller has to clear the
 * page before each number.
 */
#include "strike/seven_segment.h"

#include <array>
#include <initializer_list>

#include "pc/draw.h"

namespace {

// The signed moves add up to zero both ways, so the outline closes on its start point and holds
// the fill. The seed offset leads from that tip to a point inside the bar.
struct BarOutline {
  std::array<const char*, 6> moves;
  int seedDx, seedDy;
};

const BarOutline horizontalBar{
    {"M +15, -8", "M +63, 0", "M +15, +8", "M -15, +8", "M -63, 0", "M -15, -8"}, 5, 0};
const BarOutline verticalBar{
    {"M -10, +13", "M +0, +42", "M +10, +13", "M +10, -13", "M +0, -42", "M -10, -13"}, 0, 5};

struct SegmentPlace {
  char segment;
  BarKind kind;
  int x, y;
};

// In drawing order. The right digit's d and c bars sit one pixel lower than the left
// digit's; kept so on purpose.
constexpr std::array<SegmentPlace, 6> leftDigit{{
    {'a', BarKind::horizontal, 42, 31},
    {'f', BarKind::vertical, 42, 31},
    {'e', BarKind::vertical, 42, 98},
    {'d', BarKind::horizontal, 42, 166},
    {'c', BarKind::vertical, 134, 98},
    {'b', BarKind::vertical, 134, 31},
}};
constexpr std::array<SegmentPlace, 7> rightDigit{{
    {'a', BarKind::horizontal, 185, 31},
    {'f', BarKind::vertical, 185, 31},
    {'g', BarKind::horizontal, 185, 98},
    {'e', BarKind::vertical, 185, 98},
    {'d', BarKind::horizontal, 185, 167},
    {'c', BarKind::vertical, 278, 99},
    {'b', BarKind::vertical, 278, 31},
}};

bool isOneOf(int n, std::initializer_list<int> values) {
  for (int v : values) {
    if (n == v) return true;
  }
  return false;
}

// The left digit shows a one (b and c) for 10 and a zero without middle bar otherwise.
bool leftSegmentLit(char segment, int n) {
  return n != 10 || segment == 'b' || segment == 'c';
}

}  // namespace

void drawSegment(BarKind kind, int x, int y) {
  const BarOutline& bar = kind == BarKind::horizontal ? horizontalBar : verticalBar;
  // Sets the point from which the relative moves start.
  pc::plot(x, y);
  for (const char* move : bar.moves) pc::drawMacro(move);
  pc::floodFill(x + bar.seedDx, y + bar.seedDy, digitColour, digitColour);
}

// Takes the whole counter value, so 10 has to light the same bars as 0, all but g. Most lists name
// the dark values, so the countdown's final -1 also lights bars, but runCountdown clears that page
// before showing it.
bool rightSegmentLit(char segment, int n) {
  switch (segment) {
    case 'a':
      return !isOneOf(n, {1, 4});
    case 'f':
      return !isOneOf(n, {1, 2, 3, 7});
    case 'g':
      return !isOneOf(n, {0, 1, 7, 10});
    case 'e':
      return isOneOf(n, {0, 2, 6, 8, 10});
    case 'd':
      return !isOneOf(n, {1, 4, 7, 9});
    case 'c':
      return n != 2;
    case 'b':
      return !isOneOf(n, {5, 6});
    default:
      return false;
  }
}

void drawCountdownNumber(int n) {
  for (const SegmentPlace& place : leftDigit) {
    if (leftSegmentLit(place.segment, n)) drawSegment(place.kind, place.x, place.y);
  }
  for (const SegmentPlace& place : rightDigit) {
    if (rightSegmentLit(place.segment, n)) drawSegment(place.kind, place.x, place.y);
  }
}
