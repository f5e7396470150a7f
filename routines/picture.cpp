#include "display/picture.h"

#include <cstdint>
#include <optional>
#include <span>

#include "display/error_handling.h"
#include "display/runtime_error.h"
#include "display/services.h"
#include "display/sgf_decode.h"
#include "shell/utilities.h"

namespace {

constexpr int pictureFile = 1;
const char* const welcomeFileName = "WELCOME.SGF";
const char* const versionText = "Version 1.00D";
const char* const creditText = "Vorhaxa: Skarnfeld by the Skarnfeld team";

// The picture file read one byte at a time; past the end it reads 0.
struct PictureReader {
  int32_t length = 0;
  int32_t position = 0;

  int32_t bytesLeft() const { return length - position; }
  uint8_t next() {
    uint8_t byte = 0;
    readRecord(pictureFile, std::span<uint8_t>(&byte, 1));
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
        drawLine(run.first, y, run.last, y, colour);
      } else {
        plot(run.first, y, colour);
      }
      x = run.nextX;
    }
  }
  return true;
}

void showWelcomeExtras() {
  setColor(4);
  printCentered(24, versionText);
  printCentered(25, creditText);
  setColor(15);
}

void runClosingEffects(int flags) {
  if (flags & 1) beep();
  if (flags & 2) sleepSeconds(0);
  if (flags & 4) blindsWipe(4);
}

int readAndDraw(const std::string& fileName) {
  openFile(fileName, pictureFile, FileKind::byte);
  PictureReader reader;
  reader.length = fileLength(pictureFile);
  int modeByte = reader.next();
  std::optional<SgfSize> size = sgfPictureSize(modeByte);
  if (!size) {
    printText("Illegal screen mode", true);
    closeFiles();
    throw ProgramEnd{1};  // a picture the game cannot show is a failure, not a quit
  }
  setScreenMode(modeByte);
  // A file that ends early has no flag byte: no closing effects.
  int flags = drawRows(reader, *size) ? reader.next() : 0;
  closeFiles();
  return flags;
}

}  // namespace

// A failure anywhere in it shows the picture again from its first step.
void showPicture(const std::string& fileName) {
  retriedOperation([&] {
    int flags;
    try {
      flags = readAndDraw(fileName);
    } catch (const RuntimeError&) {
      // The retry must find file 1 free again.
      closeFiles(pictureFile);
      throw;
    }
    if (fileName == welcomeFileName) showWelcomeExtras();
    runClosingEffects(flags);
  });
}

void blindsWipe(int passes) {
  retriedOperation([&] {
    for (int p = 0; p < passes; ++p) {
      for (int y = p; y <= 479; y += 5) drawLine(0, y, 639, y, 0);
      sleepSeconds(1);
    }
  });
}
