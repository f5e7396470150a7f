#pragma once
// Where the 4:3 picture of the PC monitor sits in a window of any shape, and how a
// point of the window maps back to pixels of the current screen mode.

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest 4:3 rectangle of an output of the given size that leaves `barBelow` rows
// free under it: centred where that leaves them free, else raised just enough. The rest
// of the output is black bars.
Viewport letterbox(int outputWidth, int outputHeight, int barBelow = 0);

struct ModePoint {
  int x = 0, y = 0;
};

// A point of the output (window coordinates) as a pixel of a modeWidth x modeHeight
// mode shown in the viewport. Points on the bars are held to the nearest edge pixel.
ModePoint outputToMode(const Viewport& viewport, int x, int y, int modeWidth, int modeHeight);
