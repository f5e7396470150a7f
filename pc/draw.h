#pragma once
// Drawing on the active page: points, lines, boxes, circles, fills, draw macros and
// blocks of pixels. Colour -1 means the foreground colour.
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

void plot(double x, double y, int colour = -1);
void drawLine(double x1, double y1, double x2, double y2, int colour = -1);
void fillBox(double x1, double y1, double x2, double y2, int colour = -1);
void drawCircle(double cx, double cy, double radius, int colour = -1);
void drawCircle(double cx, double cy, double radius, int colour, double startAngle,
                double endAngle);
void floodFill(double x, double y, int paint, int border = -1);
void drawMacro(const std::string& commands);

struct ScreenBlock {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
enum class PutAction { pset, preset, orBits, andBits, xorBits };
ScreenBlock saveBlock(double x1, double y1, double x2, double y2);
void putBlock(double x, double y, const ScreenBlock& block, PutAction action);

}  // namespace pc
