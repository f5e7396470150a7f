#pragma once
// What the seat store does differently on each system: the folder the seats are kept in,
// the atomic replace of a seat file and the lock a game holds on the seat it plays
// (seat_file_posix.cpp, seat_file_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The per-user folder for the seats; empty when the system names none.
std::filesystem::path seatFolder();

// Writes bytes to a fresh file beside target, readable by its owner only, flushed to the
// disk, and renames it over target. Throws std::runtime_error; no fresh file is left.
void replaceSeatFile(const std::filesystem::path& target, const std::string& bytes);

// A lock on a file that only one process at a time holds, until the lock is destroyed or
// the process ends, however it ends: a game holds its seat's while it plays that seat.
class SeatLock {
 public:
  SeatLock() = default;  // holds nothing
  // The lock of `file` (made if need be), or none while another holds it. Throws
  // std::runtime_error when the file cannot be opened.
  static std::optional<SeatLock> take(const std::filesystem::path& file);
  SeatLock(SeatLock&& other) noexcept : handle(other.handle) { other.handle = none; }
  SeatLock& operator=(SeatLock&& other) noexcept;
  ~SeatLock();
  bool held() const { return handle != none; }

 private:
  static constexpr std::intptr_t none = -1;
  explicit SeatLock(std::intptr_t handle) : handle(handle) {}
  void release();
  std::intptr_t handle = none;  // a descriptor on POSIX, a HANDLE on Windows
};
