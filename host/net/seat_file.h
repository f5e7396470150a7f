#pragma once
// What the seat store does differently on each system: the folder the seats are kept in
// and the atomic replace of a seat file (seat_file_posix.cpp, seat_file_windows.cpp).
#include <filesystem>
#include <string>

// The per-user folder for the seats; empty when the system names none.
std::filesystem::path seatFolder();

// Writes bytes to a fresh file beside target, readable by its owner only, flushed to the
// disk, and renames it over target. Throws std::runtime_error; no fresh file is left.
void replaceSeatFile(const std::filesystem::path& target, const std::string& bytes);
