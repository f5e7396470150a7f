#include "host/net/seat_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

fs::path SeatStore::defaultFolder() {
  // Only absolute values count, as the XDG base directory rules say.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "skarnfeld" / "seats";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return fs::path(home) / ".local" / "state" / "skarnfeld" / "seats";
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
  if (!std::getline(file, keptServer) || !(file >> seat >> token)) return std::nullopt;
  if (keptServer != server || (seat != 1 && seat != 2)) return std::nullopt;
  return SeatTicket{room, seat, token};
}

void SeatStore::keep(const std::string& server, const SeatTicket& ticket) const {
  if (folder.empty()) return;
  fs::create_directories(folder);
  const fs::path target = fileOf(ticket.room);
  const fs::path fresh = target.string() + ".new";
  std::ostringstream text;
  text << server << '\n' << ticket.seat << ' ' << ticket.token << '\n';
  const std::string bytes = text.str();
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "cannot write " + fresh.string());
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
