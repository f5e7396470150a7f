#include "routines/picture.h"

#include <cstdint>
#include <optional>
#include <span>

#include "pc/clock.h"
#include "pc/draw.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/screen.h"
#include "pc/sound.h"
#include "pc/text.h"
#include "routines/sgf_decode.h"

namespace {

constexpr int pictureFile = 1;

// The picture file read one byte at a time; past the end it reads 0.
struct PictureReader {
  int32_t length = 0;
  int32_t position = 0;

  int32_t bytesLeft() const { return length - position; }
  uint8_t next() {
    uint8_t byte = 0;
    pc::readRecord(pictureFile, std::span<uint8_t>(&byte, 1));
    ++position;
    return byte;
  }
};

// Draws the rows as they are read. Returns false when the file ran out before the
// last row was complete, so that the bytes past the end are never decoded.
bool drawRows(PictureReader& reader, const SgfSize& size) {
  for (int y = 0; y < size.height; ++y) {
    int x = 0;
    while (!sgfRowComplete(x, size.width)) {
      if (reader.bytesLeft() < 2) return false;
      int colour = reader.next();
      int count = reader.next();
      SgfRunPlace run = placeSgfRun(x, count);
      if (run.last > run.first) {
        pc::drawLine(run.first, y, run.last, y, colour);
      } else {
        pc::plot(run.first, y, colour);
      }
      x = run.nextX;
    }
  }
  return true;
}

void runClosingEffects(int flags) {
  if (flags & 1) pc::beep();
  if (flags & 2) pc::sleepSeconds(0);
  if (flags & 4) blindsWipe(4);
}

int readAndDraw(const std::string& fileName) {
  pc::openFile(fileName, pictureFile, pc::FileKind::byte);
  PictureReader reader;
  reader.length = pc::fileLength(pictureFile);
  int modeByte = reader.next();
  std::optional<SgfSize> size = sgfPictureSize(modeByte);
  if (!size) {
    pc::printText("Illegal screen mode", true);
    pc::closeFiles();
    throw pc::ProgramEnd{1};  // a picture the game cannot show is a failure, not a quit
  }
  pc::setScreenMode(modeByte);
  // A file that ends early has no flag byte: no closing effects.
  int flags = drawRows(reader, *size) ? reader.next() : 0;
  pc::closeFiles();
  return flags;
}

}  // namespace

// A failure anywhere in it shows the picture again from its first step.
void showPicture(const std::string& fileName, const std::function<void()>& drawOver) {
  pc::retriedOperation([&] {
    int flags;
    try {
      flags = readAndDraw(fileName);
    } catch (const pc::RuntimeError&) {
      // The retry must find file 1 free again.
      pc::closeFiles(pictureFile);
      throw;
    }
    if (drawOver) drawOver();
    runClosingEffects(flags);
  });
}

void blindsWipe(int passes) {
  pc::retriedOperation([&] {
    for (int p = 0; p < passes; ++p) {
      for (int y = p; y <= 479; y += 5) pc::drawLine(0, y, 639, y, 0);
      pc::sleepSeconds(1);
    }
  });
}
