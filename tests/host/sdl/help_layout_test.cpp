// Where the window's help line goes in outputs of the common sizes: in a bar of its own
// under the picture, never on it, whole on the output and in the middle of its bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/sdl/help_line.h"

namespace {

struct Output {
  const char* name;
  int width, height;
};

const Output outputs[] = {
    {"1024 x 768 full screen", 1024, 768}, {"1920 x 1080 full screen", 1920, 1080},
    {"the default window", 869, 652},      {"a phone held upright", 360, 640},
    {"a small window", 320, 200},
};

TEST(HelpLayout, TheLineLiesInItsOwnBarUnderThePictureInTheMiddleOfIt) {
  const std::string text = "Press a key, or click, to go on";
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    const Viewport picture = pictureViewport(output.width, output.height, true);
    const int bar = helpBarHeight(output.height);
    EXPECT_LE(picture.y + picture.height, output.height - bar) << "the bar is kept under it";
    const HelpLayout layout = layOutHelp(output.width, output.height, text);
    EXPECT_GE(layout.band.y, picture.y + picture.height);
    EXPECT_EQ(layout.band.y + layout.band.h, output.height);
    ASSERT_FALSE(layout.ink.empty());
    int top = output.height, bottom = 0;
    for (const SDL_Rect& run : layout.ink) {
      EXPECT_GE(run.x, 0);
      EXPECT_LE(run.x + run.w, output.width);
      EXPECT_GE(run.y, layout.band.y);
      EXPECT_LE(run.y + run.h, layout.band.y + layout.band.h);
      top = std::min(top, run.y);
      bottom = std::max(bottom, run.y + run.h);
    }
    // The glyphs' blank rows differ by one at most, scaled.
    const int scale = bar / 12;
    EXPECT_LE(std::abs((top - layout.band.y) - (layout.band.y + layout.band.h - bottom)), scale)
        << "ink from " << top << " to " << bottom << " in a band from " << layout.band.y;
  }
}

}  // namespace
