/*
 * Scales the visible page and saves it as an indexed PNG. The pixels remain palette indices
 * throughout, so scaling picks existing values and blends no colours. An empty result means that
 * there is no page to show, and saveScreenshot turns it into an exception before it creates a
 * file.
 */
#include "host/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "host/common/png_image.h"
#include "pc/state.h"

ScaledPage scaledVisiblePage(int width, int height) {
  ScaledPage out;
  const pc::DisplayState& display = pc::displayState();
  if (!display.mode || display.pages.empty()) return out;
  const pc::ModeInfo& mode = *display.mode;
  const std::vector<uint8_t>& page = display.pages[display.visiblePage];
  out.width = width;
  out.height = height;
  for (int i = 0; i < mode.colours; ++i) out.palette.push_back(pc::displayedColour(i));
  out.indices.resize(static_cast<size_t>(width) * height);
  // The column mapping is the same for all rows, so it is worked out once. From 320 to 1280
  // pixels, x = 5 gives 11 * 320 / 2560 = 1.
  std::vector<int> sourceColumn(width);
  // Each target pixel takes the source pixel under its centre.
  for (int x = 0; x < width; ++x) sourceColumn[x] = (2 * x + 1) * mode.width / (2 * width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row =
        &page[static_cast<size_t>((2 * y + 1) * mode.height / (2 * height)) * mode.width];
    uint8_t* target = &out.indices[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) target[x] = row[sourceColumn[x]];
  }
  return out;
}

std::string saveScreenshot(const std::string& directory) {
  ScaledPage shot = scaledVisiblePage(screenshotWidth, screenshotHeight);
  if (shot.indices.empty()) throw std::runtime_error("no screen mode to take a screenshot of");
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "skarnfeld-%04d.png", number);
    std::string path = directory + "/" + name;
    // Creating the file exclusively claims the name, so an earlier shot is never replaced.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      // Just a taken name moves on to the next number; another error, such as a missing directory,
      // ends the search.
      if (errno == EEXIST) continue;
      throw std::runtime_error("cannot create " + path);
    }
    // The descriptor is not needed further, since the PNG is written by path; the empty file holds
    // the name meanwhile.
    close(fd);
    writeIndexedPng(path, shot.width, shot.height, shot.palette, shot.indices);
    return name;
  }
  throw std::runtime_error("no free screenshot name left in " + directory);
}
