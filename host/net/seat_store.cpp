/*
 * Finds, writes and locks a player's seats as small files in one folder, using the system's own
 * functions from seat_file.h. A seat file holds the server on its first line, then the seat number
 * and the token. takeUp joins find and hold, so that a ticket leaves it only together with its
 * lock. With an empty folder nothing is read or written.
 */
#include "host/net/seat_store.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Gives up the lock held so far before taking over the other's. The other is left with none, so
// that its destructor does not close the handle now owned here.
SeatLock& SeatLock::operator=(SeatLock&& other) noexcept {
  if (this != &other) {
    release();
    handle = other.handle;
    other.handle = none;
  }
  return *this;
}

SeatLock::~SeatLock() {
  release();
}

fs::path SeatStore::defaultFolder() {
  return seatFolder();
}

// Room K7QM-2XPA, seat 1 and ".seat" give K7QM-2XPA-1.seat. The lock has a file of its own, as
// keep puts a new file in the seat file's place.
fs::path SeatStore::fileOf(const std::string& room, int seat, const std::string& extension) const {
  return folder / (room + "-" + std::to_string(seat) + extension);
}

std::optional<SeatTicket> SeatStore::find(const std::string& server, const std::string& room,
                                          int seat) const {
  if (folder.empty()) return std::nullopt;
  // Games before the file a seat kept one file a room, ROOM.seat.
  for (const fs::path& name : {fileOf(room, seat, ".seat"), folder / (room + ".seat")}) {
    std::ifstream file(name);
    std::string keptServer, token;
    int keptSeat = 0;
    // A missing file fails at the getline, so missing and damaged files alike lead on to the next
    // name.
    if (!std::getline(file, keptServer) || !(file >> keptSeat >> token)) continue;
    // The file's name does not tell the server, and the older name not the seat either, so both
    // are compared with the contents.
    if (keptServer == server && keptSeat == seat) return SeatTicket{room, seat, token};
  }
  return std::nullopt;
}

void SeatStore::keep(const std::string& server, const SeatTicket& ticket) const {
  if (folder.empty()) return;
  fs::create_directories(folder);
  std::ostringstream text;
  text << server << '\n' << ticket.seat << ' ' << ticket.token << '\n';
  replaceSeatFile(fileOf(ticket.room, ticket.seat, ".seat"), text.str());
}

std::optional<SeatLock> SeatStore::hold(const std::string& room, int seat) const {
  // Not nullopt, which would tell the caller that another game holds the seat.
  if (folder.empty()) return SeatLock();
  fs::create_directories(folder);
  return SeatLock::take(fileOf(room, seat, ".lock"));
}

std::optional<SeatStore::Kept> SeatStore::takeUp(const std::string& server,
                                                 const std::string& room) const {
  for (int seat : {1, 2}) {
    std::optional<SeatTicket> ticket = find(server, room, seat);
    if (!ticket) continue;
    // If seats 1 and 2 are both kept and another game holds seat 1, hold gives none for it and the
    // loop goes on to seat 2.
    if (std::optional<SeatLock> lock = hold(room, seat)) return Kept{*ticket, std::move(*lock)};
  }
  return std::nullopt;
}
