#include "planning/mouse_picking.h"

#include "pc/draw.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/screen.h"

namespace {
bool present = false;

// Pixel height of a text cell in the current mode; the planning screens use 8.
int cellHeight() {
  switch (pc::currentScreenMode()) {
    case 3:
    case 9:
    case 10:
      return 14;
    case 4:
    case 11:
    case 12:
      return 16;
    default:
      return 8;
  }
}

int columnOf(int x) {
  return x / 8 + 1;
}
int rowOf(int y) {
  return y / cellHeight() + 1;
}

// Names start only in columns 1, 17, 33, 49 and 65: a cell is 16 columns wide.
int nameCellColumn(int column) {
  return (column - 1) / 16 * 16 + 1;
}

bool listedAt(const ScreenNameMap& map, int row, int column) {
  return rowInMap(map, row) && column >= 1 && column <= screenColumns &&
         !mapEntry(map, row, column).empty();
}
}  // namespace

int mouseReset() {
  int buttons = pc::mouseDriverReset() & 0xff;
  present = buttons != 0;
  return buttons;
}

void mouseShow() {
  if (present) pc::mouseDriverShow();
}

void mouseHide() {
  if (present) pc::mouseDriverHide();
}

MouseStatus mouseStatus() {
  if (!present) return {};
  pc::MouseDriverStatus status = pc::mouseDriverStatus();
  return {status.left, status.right, status.middle, rowOf(status.y), columnOf(status.x)};
}

MouseReleases mouseReleases(int button) {
  if (!present) return {};
  pc::MouseDriverReleases releases = pc::mouseDriverReleases(button);
  return {releases.count, rowOf(releases.y), columnOf(releases.x)};
}

void mousePick(const ScreenNameMap& map, std::string& answer) {
  MouseReleases click = mouseReleases(0);
  if (click.count == 0) return;
  int row0 = click.row;
  int column0 = nameCellColumn(click.column);
  if (!listedAt(map, row0, column0)) return;

  // Highlight the whole name cell by inverting it: background colour on bright white.
  mouseHide();
  int x1 = 8 * (column0 - 1), y1 = 8 * (row0 - 1);
  pc::ScreenBlock saved = pc::saveBlock(x1, y1, x1 + 127, y1 + 7);
  pc::putBlock(x1, y1, saved, pc::PutAction::preset);
  mouseShow();

  // A release while the pointer stays on the cell chooses the name; leaving it does not.
  bool picked = false;
  for (;;) {
    MouseStatus status = mouseStatus();
    int column = nameCellColumn(status.column);
    int releases = mouseReleases(0).count;
    bool onCell = status.row == row0 && column == column0;
    if (onCell && releases != 0) {
      answer = mapEntry(map, row0, column0);
      picked = true;
    }
    // A key typed meanwhile ends the highlight, so that the keyboard can answer.
    if (!onCell || picked || pc::keyWaiting()) break;
  }

  mouseHide();
  pc::putBlock(x1, y1, saved, pc::PutAction::pset);
  mouseShow();
}
