#pragma once
// The countdown's two large seven-segment digits, drawn as filled hexagonal bars.

enum class BarKind { horizontal, vertical };

// The digits are red.
constexpr int digitColour = 4;

// Outlines a bar from its start point (left tip or top tip) in the foreground colour,
// which must be digitColour, and fills it.
void drawSegment(BarKind kind, int x, int y);

// Whether segment 'a' to 'g' of the right digit is lit for the counter value n
// (10 shows as "10", every other n as "0" followed by n).
bool rightSegmentLit(char segment, int n);

// Draws the lit bars of both digits for n on the active page, left digit first.
void drawCountdownNumber(int n);
