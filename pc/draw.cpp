/*
 * Draws into the active page's bytes, one colour index per pixel. Every public call runs inside
 * retriedOperation, so the helpers simply raise errors, and coordinates stay doubles until
 * roundPixel turns them into pixels. The shapes share the graphics cursor in displayState():
 * drawLine leaves it at the line's end, and drawMacro reads it as the start of its next line.
 * Calls that change the page finish with markChanged; saveBlock only reads, and neither block call
 * moves the cursor.
 */
#include "pc/draw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "pc/errors.h"
#include "pc/internal/page_access.h"
#include "pc/state.h"

namespace pc {

namespace {

// The cursor keeps the unrounded position, so fractions are not lost between successive drawing
// calls.
void setCursor(double x, double y) {
  displayState().graphicsX = x;
  displayState().graphicsY = y;
}

// Callers read displayState().mode after this without a test of their own, so requireMode has to
// run here first.
int checkedColour(int colour) {
  requireMode();
  checkColour(colour);
  return resolveColour(colour);
}

void lineBetween(int x1, int y1, int x2, int y2, int colour) {
  const ModeInfo& mode = *displayState().mode;
  // Lines wholly beside the screen draw nothing; skip them without walking them.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= mode.width && x2 >= mode.width) ||
      (y1 >= mode.height && y2 >= mode.height))
    return;
  // Horizontal lines are clipped and filled in one go: on a 320 wide screen, x from -5 to 400
  // becomes columns 0 to 319.
  if (y1 == y2) {
    if (y1 < 0 || y1 >= mode.height) return;
    int from = std::max(std::min(x1, x2), 0), to = std::min(std::max(x1, x2), mode.width - 1);
    if (from <= to)
      std::fill_n(&activePixels()[y1 * mode.width + from], to - from + 1,
                  static_cast<uint8_t>(colour));
    return;
  }
  // Bresenham's line with dy kept negative, so a single error term serves every direction. From
  // (0,0) to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    setPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests need the error as it was before this step; the first one changes it, hence the
    // copy.
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

}  // namespace

void plot(double x, double y, int colour) {
  retriedOperation([&] {
    int c = checkedColour(colour);
    setPixel(roundPixel(x), roundPixel(y), c);
    setCursor(x, y);
    markChanged();
  });
}

void drawLine(double x1, double y1, double x2, double y2, int colour) {
  retriedOperation([&] {
    int c = checkedColour(colour);
    lineBetween(roundPixel(x1), roundPixel(y1), roundPixel(x2), roundPixel(y2), c);
    setCursor(x2, y2);
    markChanged();
  });
}

void fillBox(double x1, double y1, double x2, double y2, int colour) {
  retriedOperation([&] {
    int c = checkedColour(colour);
    const ModeInfo& mode = *displayState().mode;
    // The corners may come in either order and are clipped to the screen. A box wholly outside
    // ends with left > right or top > bottom and fills nothing, yet the cursor still moves.
    int left = std::max(std::min(roundPixel(x1), roundPixel(x2)), 0);
    int right = std::min(std::max(roundPixel(x1), roundPixel(x2)), mode.width - 1);
    int top = std::max(std::min(roundPixel(y1), roundPixel(y2)), 0);
    int bottom = std::min(std::max(roundPixel(y1), roundPixel(y2)), mode.height - 1);
    std::vector<uint8_t>& pixels = activePixels();
    for (int y = top; y <= bottom && left <= right; ++y)
      std::fill_n(&pixels[y * mode.width + left], right - left + 1, static_cast<uint8_t>(c));
    setCursor(x2, y2);
    markChanged();
  });
}

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;

// Angles are in radians from 0 to fullTurn. With `whole` set, start and end are ignored.
struct Arc {
  bool whole;
  double start, end;
  bool contains(double angle) const {
    if (whole) return true;
    // A start greater than the end wraps: from 5 to 1, the angles 6 and 0.5 are on the arc and 3
    // is not.
    if (start <= end) return angle >= start && angle <= end;
    return angle >= start || angle <= end;  // the arc passes through angle 0
  }
};

// One point of the ellipse in each quadrant, kept when its angle lies on the arc.
void plotQuadrants(int cx, int cy, int dx, int dy, double aspect, const Arc& arc, int colour) {
  const int xs[4] = {dx, -dx, -dx, dx};
  const int ys[4] = {dy, dy, -dy, -dy};
  for (int q = 0; q < 4; ++q) {
    // Dividing by the aspect undoes the vertical scaling, so angles are those of the true circle:
    // with aspect 0.5, the offset (10, 5) lies at 45 degrees. The offsets in ys count upwards
    // while screen rows count downwards, hence cy - ys below.
    double angle = std::atan2(ys[q] / aspect, static_cast<double>(xs[q]));
    // atan2 returns negative angles for the lower half; Arc expects 0 to fullTurn, so -pi/2
    // becomes 3*pi/2.
    if (angle < 0) angle += fullTurn;
    if (arc.contains(angle)) setPixel(cx + xs[q], cy - ys[q], colour);
  }
}

void ellipse(int cx, int cy, int rx, int ry, double aspect, const Arc& arc, int colour) {
  // A zero radius makes the ellipse a straight line or a point. With rx 3 and ry 0 the first loop
  // covers columns cx - 3 to cx + 3 and the second only the centre.
  if (rx == 0 || ry == 0) {
    for (int d = -rx; d <= rx; ++d) plotQuadrants(cx, cy, d < 0 ? -d : d, 0, aspect, arc, colour);
    for (int d = -ry; d <= ry; ++d) plotQuadrants(cx, cy, 0, d < 0 ? -d : d, aspect, arc, colour);
    return;
  }
  // Midpoint ellipse, region 1 (slope above -1) then region 2.
  long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
  long long x = 0, y = ry;
  long long px = 0, py = 2 * a2 * y;
  // The sign of p tells whether the midpoint between the two candidate pixels lies inside the
  // ellipse; inside keeps y, otherwise y drops by one. px and py track 2*b2*x and 2*a2*y, and
  // region 1 ends when px reaches py.
  double p = b2 - a2 * ry + 0.25 * a2;
  while (px < py) {
    plotQuadrants(cx, cy, x, y, aspect, arc, colour);
    ++x;
    px += 2 * b2;
    if (p < 0) {
      p += b2 + px;
    } else {
      --y;
      py -= 2 * a2;
      p += b2 + px - py;
    }
  }
  // From here y falls at each step and x is the choice, so p is computed anew for the other
  // midpoint. With both radii 4, region 1 plots (0,4), (1,4), (2,3) and region 2 goes on with
  // (3,3), (3,2), (4,1), (4,0).
  p = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1.0) * (y - 1.0) - static_cast<double>(a2) * b2;
  while (y >= 0) {
    plotQuadrants(cx, cy, x, y, aspect, arc, colour);
    --y;
    py -= 2 * a2;
    if (p > 0) {
      p += a2 - py;
    } else {
      ++x;
      px += 2 * b2;
      p += a2 - py + px;
    }
  }
}

// Raises its errors directly, so it must be called inside a retriedOperation, as both drawCircle
// overloads do.
void circle(double cx, double cy, double radius, int colour, const Arc& arc) {
  int c = checkedColour(colour);
  int r = roundPixel(radius);
  if (r < 0) raiseError(errIllegalFunctionCall);
  // The radius counts pixels across; the vertical one is scaled by the mode's aspect in 256ths. An
  // aspect256 of 128 turns radius 100 into 50 rows.
  double aspect = requireMode().aspect256 / 256.0;
  int ry = roundPixel(r * aspect);
  ellipse(roundPixel(cx), roundPixel(cy), r, ry, aspect, arc, c);
  setCursor(cx, cy);
  markChanged();
}

}  // namespace

void drawCircle(double cx, double cy, double radius, int colour) {
  retriedOperation([&] { circle(cx, cy, radius, colour, Arc{true, 0, 0}); });
}

void drawCircle(double cx, double cy, double radius, int colour, double startAngle,
                double endAngle) {
  retriedOperation([&] {
    // Both ends of the range are allowed, and the check comes before anything is drawn.
    if (startAngle < 0 || startAngle > fullTurn || endAngle < 0 || endAngle > fullTurn)
      raiseError(errIllegalFunctionCall);
    circle(cx, cy, radius, colour, Arc{false, startAngle, endAngle});
  });
}

// Fills run by run: a popped seed is widened to the whole open run in its row, the run is painted,
// and the rows above and below get new seeds. Only the border colour stops the fill, so other
// colours inside the area are painted over.
void floodFill(double x, double y, int paint, int border) {
  retriedOperation([&] {
    int p = checkedColour(paint);
    checkColour(border);
    int b = border == -1 ? p : border;
    const ModeInfo& mode = *displayState().mode;
    int sx = roundPixel(x), sy = roundPixel(y);
    // The cursor moves even when the start lies off the screen or on the border and nothing is
    // filled.
    setCursor(x, y);
    if (sx < 0 || sy < 0 || sx >= mode.width || sy >= mode.height) return;
    std::vector<uint8_t>& pixels = activePixels();
    int w = mode.width, h = mode.height;
    if (pixels[sy * w + sx] == b) return;
    // Painted pixels need their own record: when paint and border differ, a painted pixel still
    // does not look like border and would be filled again without end.
    std::vector<bool> done(pixels.size(), false);
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    auto open = [&](int px, int py) {
      size_t at = static_cast<size_t>(py) * w + px;
      return !done[at] && pixels[at] != b;
    };
    while (!stack.empty()) {
      auto [px, py] = stack.back();
      stack.pop_back();
      // Several runs can push seeds into the same run, so a seed may have been painted by the time
      // it is popped.
      if (!open(px, py)) continue;
      int left = px, right = px;
      while (left > 0 && open(left - 1, py)) --left;
      while (right < w - 1 && open(right + 1, py)) ++right;
      for (int fx = left; fx <= right; ++fx) {
        size_t at = static_cast<size_t>(py) * w + fx;
        pixels[at] = static_cast<uint8_t>(p);
        done[at] = true;
      }
      for (int ny : {py - 1, py + 1}) {
        if (ny < 0 || ny >= h) continue;
        for (int fx = left; fx <= right; ++fx) {
          // One seed per open run is enough, since popping it widens the run both ways. Under a
          // span of 0 to 9 with open pixels at 2 to 4 and 7 to 9, the seeds are 2 and 7. Testing
          // fx == left first also keeps fx - 1 from going below column 0.
          if (open(fx, ny) && (fx == left || !open(fx - 1, ny))) stack.push_back({fx, ny});
        }
      }
    }
    markChanged();
  });
}

// Understands only M, in either case, with blanks and semicolons between the parts; anything else
// is an illegal function call.
void drawMacro(const std::string& commands) {
  retriedOperation([&] {
    requireMode();
    size_t pos = 0;
    auto skipBlanks = [&] {
      while (pos < commands.size() && (commands[pos] == ' ' || commands[pos] == ';')) ++pos;
    };
    auto readNumber = [&](bool& signedValue) {
      skipBlanks();
      signedValue = pos < commands.size() && (commands[pos] == '+' || commands[pos] == '-');
      size_t start = pos;
      if (signedValue) ++pos;
      while (pos < commands.size() && std::isdigit(static_cast<unsigned char>(commands[pos])))
        ++pos;
      // At least one digit is required, so a missing number or a bare sign is an error.
      if (pos == start || (signedValue && pos == start + 1)) raiseError(errIllegalFunctionCall);
      return std::atoi(commands.substr(start, pos - start).c_str());
    };
    for (skipBlanks(); pos < commands.size(); skipBlanks()) {
      if (std::toupper(static_cast<unsigned char>(commands[pos])) != 'M')
        raiseError(errIllegalFunctionCall);
      ++pos;
      bool relative, unused;
      int dx = readNumber(relative);
      skipBlanks();
      if (pos >= commands.size() || commands[pos] != ',') raiseError(errIllegalFunctionCall);
      ++pos;
      int dy = readNumber(unused);
      DisplayState& d = displayState();
      double fromX = d.graphicsX, fromY = d.graphicsY;
      // The sign of the first number alone decides for both. From (100,50), "M+5,-3" leads to
      // (105,47), while "M5,3" leads to (5,3).
      double toX = relative ? fromX + dx : dx, toY = relative ? fromY + dy : dy;
      drawLine(fromX, fromY, toX, toY, -1);
    }
  });
}

namespace {
// A block this large would not fit in the PC's memory.
constexpr int64_t maxBlockPixels = int64_t{1} << 22;
}  // namespace

// Pixels of the rectangle outside the screen are saved as colour index 0.
ScreenBlock saveBlock(double x1, double y1, double x2, double y2) {
  return retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    const int left = std::min(roundPixel(x1), roundPixel(x2));
    const int right = std::max(roundPixel(x1), roundPixel(x2));
    const int top = std::min(roundPixel(y1), roundPixel(y2));
    const int bottom = std::max(roundPixel(y1), roundPixel(y2));
    // Both edges belong to the block, so columns 10 to 19 give width 10. The 64-bit sums keep
    // far-apart corners from overflowing before the size check.
    const int64_t width = int64_t{right} - left + 1, height = int64_t{bottom} - top + 1;
    if (width * height > maxBlockPixels) raiseError(errOutOfMemory);
    ScreenBlock block;
    block.width = static_cast<int>(width);
    block.height = static_cast<int>(height);
    block.pixels.assign(static_cast<size_t>(width * height), 0);
    const std::vector<uint8_t>& pixels = activePixels();
    // Only the on-screen part is copied, at its offset within the block: with left at -2, screen
    // column 0 goes to block column 2.
    const int fromX = std::max(left, 0), toX = std::min(right, mode.width - 1);
    const int fromY = std::max(top, 0), toY = std::min(bottom, mode.height - 1);
    for (int y = fromY; y <= toY && fromX <= toX; ++y)
      std::copy_n(&pixels[static_cast<size_t>(y) * mode.width + fromX], toX - fromX + 1,
                  &block.pixels[(y - top) * width + (fromX - left)]);
    return block;
  });
}

// What falls outside the screen is not drawn.
void putBlock(double x, double y, const ScreenBlock& block, PutAction action) {
  retriedOperation([&] {
    const ModeInfo& mode = requireMode();
    // The loops index pixels by width and height, so a block whose size disagrees is refused. An
    // empty block passes and draws nothing.
    if (block.width < 0 || block.height < 0 ||
        block.pixels.size() != static_cast<size_t>(block.width) * block.height)
      raiseError(errIllegalFunctionCall);
    const int64_t left = roundPixel(x), top = roundPixel(y);
    // Block coordinates of the visible part, upper ends exclusive. A block 10 wide at x -3 uses
    // columns 3 to 9, which land on screen columns 0 to 6.
    const int64_t fromX = std::max<int64_t>(0, -left);
    const int64_t toX = std::min<int64_t>(block.width, mode.width - left);
    const int64_t fromY = std::max<int64_t>(0, -top);
    const int64_t toY = std::min<int64_t>(block.height, mode.height - top);
    std::vector<uint8_t>& pixels = activePixels();
    uint8_t mask = static_cast<uint8_t>(mode.colours - 1);
    for (int64_t by = fromY; by < toY; ++by) {
      for (int64_t bx = fromX; bx < toX; ++bx) {
        uint8_t saved = block.pixels[by * block.width + bx];
        uint8_t& screen = pixels[(top + by) * mode.width + left + bx];
        switch (action) {
          case PutAction::pset:
            screen = saved;
            break;
          case PutAction::preset:
            // The mask keeps the inverted value within the mode's colours: with 4 colours it is 3,
            // and a saved 1 becomes 2.
            screen = static_cast<uint8_t>(~saved & mask);
            break;
          case PutAction::orBits:
            screen = static_cast<uint8_t>((screen | saved) & mask);
            break;
          case PutAction::andBits:
            screen = static_cast<uint8_t>(screen & saved & mask);
            break;
          case PutAction::xorBits:
            // Putting the same block twice restores the screen, as long as the values fit the
            // mask.
            screen = static_cast<uint8_t>((screen ^ saved) & mask);
            break;
        }
      }
    }
    markChanged();
  });
}

}  // namespace pc
