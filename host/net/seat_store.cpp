/*
 * Keeps each seat as a small text file named after its room: the server's URL on the first line,
 * the seat number and token on the second. keep writes what find reads, so their layouts must
 * change together; an empty folder turns both off.
 */
#include "host/net/seat_store.h"

#include <fstream>
#include <sstream>

#include "host/net/seat_file.h"

namespace fs = std::filesystem;

fs::path SeatStore::defaultFolder() {
  return seatFolder();
}

fs::path SeatStore::fileOf(const std::string& room) const {
  return folder / (room + ".seat");
}

std::optional<SeatTicket> SeatStore::find(const std::string& server,
                                          const std::string& room) const {
  if (folder.empty()) return std::nullopt;
  std::ifstream file(fileOf(room));
  std::string keptServer, token;
  int seat = 0;
  // A missing file fails here too, at getline.
  if (!std::getline(file, keptServer) || !(file >> seat >> token)) return std::nullopt;
  // The file name holds only the room, so a seat from another server is told apart here.
  if (keptServer != server || (seat != 1 && seat != 2)) return std::nullopt;
  return SeatTicket{room, seat, token};
}

void SeatStore::keep(const std::string& server, const SeatTicket& ticket) const {
  if (folder.empty()) return;
  fs::create_directories(folder);
  const fs::path target = fileOf(ticket.room);
  std::ostringstream text;
  text << server << '\n' << ticket.seat << ' ' << ticket.token << '\n';
  replaceSeatFile(target, text.str());
}
