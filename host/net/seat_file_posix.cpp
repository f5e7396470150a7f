/*
 * Finds the seat folder from the environment, swaps a seat file's contents by way of a second
 * file, and guards a seat with an flock. SeatLock keeps the locked file's descriptor in its
 * handle, so the lock lasts as long as that descriptor stays open. Failed opens and locks are
 * thrown as std::system_error, itself a std::runtime_error.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "host/net/seat_file.h"

namespace fs = std::filesystem;

fs::path seatFolder() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "skarnfeld" / "seats";
  // An unset or relative HOME gives an empty path, which SeatStore takes as having no folder.
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return fs::path(home) / ".local" / "state" / "skarnfeld" / "seats";
}

void replaceSeatFile(const fs::path& target, const std::string& bytes) {
  // The fresh file lies in the target's own folder, as a rename cannot cross file systems.
  const fs::path fresh = target.string() + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot write " + fresh.string());
  // A short write counts as a failure. The fsync comes before the rename, so that the seat's name
  // is not given to bytes still on their way to the disk.
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
      ::fsync(fd) == 0;
  ::close(fd);
  std::error_code error;
  if (written) fs::rename(fresh, target, error);
  if (!written || error) {
    fs::remove(fresh, error);
    throw std::runtime_error("cannot keep the seat in " + target.string());
  }
}

std::optional<SeatLock> SeatLock::take(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as close may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
  }
  return SeatLock(fd);
}

void SeatLock::release() {
  if (handle != none) ::close(static_cast<int>(handle));
  handle = none;
}
