/*
 * Reads, checks and writes the window's settings file, and fits a remembered window onto the
 * present desktop. Loading is all or nothing: one line that is not understood gives the defaults
 * and a message in `problem`. Saving writes a temporary file beside the real one and renames it
 * over, so a reader meets either the old or the new content. saveClosingSettings() adds a lock
 * around its read and write, because it may carry the server over from the file.
 */
#include "host/sdl/window_settings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/net/seat_file.h"
#include "host/sdl/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// Bounds what the file may say, so that a position plus a size read from it is at most 131070, far
// from overflowing an int.
constexpr int maxCoordinate = 65535;

// Reads exactly `count` numbers within `low` to `high`. Anything left over fails too, so "volume
// 50%" is refused: 50 is read, then "%" remains.
bool readInts(std::istringstream& in, int count, int out[], int low, int high) {
  for (int k = 0; k < count; ++k) {
    if (!(in >> out[k]) || out[k] < low || out[k] > high) return false;
  }
  std::string rest;
  return !(in >> rest);
}

// The area two rectangles share, 0 when they do not meet.
long long sharedArea(const DesktopRect& a, const DesktopRect& b) {
  long long width = std::min<long long>(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  long long height = std::min<long long>(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Both are tested before multiplying, since two negative gaps, say -5 and -4, would give an area
  // of 20.
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

// For example, on one area of 1920 x 1040 at 0,0 with a top border of 30, an 800 x 600 window at
// 1800,900 has the frame 800 x 630 at 1800,870. The frame moves to 1120,410, and the inside
// returned is 800 x 600 at 1120,440.
DesktopRect fitOnDesktop(const DesktopRect& window, const std::vector<DesktopRect>& usable,
                         const FrameBorders& borders) {
  if (usable.empty()) return window;
  int across = borders.left + borders.right, down = borders.top + borders.bottom;
  DesktopRect frame{window.x - borders.left, window.y - borders.top, window.width + across,
                    window.height + down};
  const DesktopRect* display = &usable.front();
  long long most = 0;
  for (const DesktopRect& area : usable) {
    // The strict comparison keeps the earlier area on a tie.
    if (long long shared = sharedArea(frame, area); shared > most) {
      most = shared;
      display = &area;
    }
  }
  DesktopRect fitted = frame;
  // Shrinking comes first: a frame larger than the area would put clamp's upper bound below its
  // lower one, which std::clamp does not allow.
  fitted.width = std::min(frame.width, display->width);
  fitted.height = std::min(frame.height, display->height);
  fitted.x = std::clamp(frame.x, display->x, display->x + display->width - fitted.width);
  fitted.y = std::clamp(frame.y, display->y, display->y + display->height - fitted.height);
  return {fitted.x + borders.left, fitted.y + borders.top, std::max(1, fitted.width - across),
          std::max(1, fitted.height - down)};
}

WindowPlacement loadPlacement(const fs::path& file, std::string& problem) {
  return loadSettings(file, problem).placement;
}

WindowSettings loadSettings(const fs::path& file, std::string& problem) {
  problem.clear();
  std::error_code error;
  // The link itself is looked at, not its target, so a dangling link is reported as unreadable
  // below instead of passing for a missing file.
  if (!fs::exists(fs::symlink_status(file, error))) return {};
  std::ifstream in(file);
  if (!in) {
    problem = "cannot read " + utf8Of(file) + ": " + std::strerror(errno) + "; it is ignored";
    return {};
  }
  WindowSettings settings;
  WindowPlacement& placement = settings.placement;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Only the first "=" turns into a blank; later ones stay part of the value.
    if (size_t equals = line.find('='); equals != std::string::npos) line[equals] = ' ';
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    int values[2];
    // Stays false for an unknown name, which therefore makes the whole file ignored.
    bool good = false;
    if (key == "volume") {
      good = readInts(words, 1, values, 0, 100);
      settings.volume = values[0];
    } else if (key == "mute") {
      good = readInts(words, 1, values, 0, 1);
      settings.muted = values[0] == 1;
    } else if (key == "help") {
      std::string value, rest;
      good = (words >> value) && (value == "on" || value == "off") && !(words >> rest);
      settings.help = value != "off";
    } else if (key == "server") {
      // An address has no blanks; an empty value is no server.
      std::string rest;
      words >> settings.server;
      good = !(words >> rest);
    } else if (key == "fullscreen") {
      good = readInts(words, 1, values, 0, 1);
      placement.fullscreen = values[0] == 1;
    } else if (key == "position") {
      // Negative positions are valid: a monitor left of or above the main one has them.
      good = readInts(words, 2, values, -maxCoordinate, maxCoordinate);
      placement.x = values[0];
      placement.y = values[1];
    } else if (key == "size") {
      good = readInts(words, 2, values, 1, maxCoordinate);
      placement.width = values[0];
      placement.height = values[1];
    }
    if (!good) {
      problem = utf8Of(file) + " line " + std::to_string(number) +
                " is not understood; the file is ignored";
      return {};
    }
  }
  // getline also stops on a read error; without this test the part read so far would pass for the
  // whole file.
  if (in.bad()) {
    problem = "cannot read " + utf8Of(file) + "; it is ignored";
    return {};
  }
  return settings;
}

WindowPlacement startingPlacement(const fs::path& file, std::optional<bool> fullscreen,
                                  std::string& problem) {
  return startingSettings(file, fullscreen, problem).placement;
}

WindowSettings startingSettings(const fs::path& file, std::optional<bool> fullscreen,
                                std::string& problem) {
  // Cleared here as well, because an empty path never reaches loadSettings().
  problem.clear();
  WindowSettings settings = file.empty() ? WindowSettings{} : loadSettings(file, problem);
  if (fullscreen) settings.placement.fullscreen = *fullscreen;
  return settings;
}

void saveClosingSettings(const fs::path& file, WindowSettings settings) {
  fs::create_directories(file.parent_path());
  fs::path lockFile = file;
  lockFile += ".lock";
  std::optional<SeatLock> lock = SeatLock::take(lockFile);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!lock && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lock = SeatLock::take(lockFile);
  }
  // Read only after the wait for the lock, so that a server another window has just saved is seen.
  // After 2 s without the lock the save goes ahead all the same.
  if (settings.server.empty()) {
    std::string problem;
    settings.server = loadSettings(file, problem).server;
  }
  saveSettings(file, settings);
}

void savePlacement(const fs::path& file, const WindowPlacement& placement) {
  WindowSettings settings;
  settings.placement = placement;
  saveSettings(file, settings);
}

void saveSettings(const fs::path& file, const WindowSettings& settings) {
  const WindowPlacement& placement = settings.placement;
  fs::create_directories(file.parent_path());
  // A name of its own, so that two windows that close at once each replace the file whole.
  fs::path temporary = file;
  temporary += ".new" + std::to_string(std::random_device{}());
  {
    // Binary, so that the file has the same bytes on every system.
    std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
    out << "# The window of Vorhaxa: Skarnfeld, written when the game ends.\n";
    out << "fullscreen " << (placement.fullscreen ? 1 : 0) << "\n";
    // Written only as a pair, since loadSettings() refuses a line with one number.
    if (placement.x && placement.y)
      out << "position " << *placement.x << " " << *placement.y << "\n";
    if (placement.width && placement.height)
      out << "size " << *placement.width << " " << *placement.height << "\n";
    out << "volume " << settings.volume << "\n";
    out << "mute " << (settings.muted ? 1 : 0) << "\n";
    out << "help " << (settings.help ? "on" : "off") << "\n";
    if (!settings.server.empty()) out << "server " << settings.server << "\n";
    // Brings out write errors while the old file is still untouched; the throw below then prevents
    // the rename.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + utf8Of(temporary));
  }
  // The block above has closed the stream by now, which Windows needs for a rename. Being in the
  // same folder, the temporary file is on the same file system.
  fs::rename(temporary, file);
}
