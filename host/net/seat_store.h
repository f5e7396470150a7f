#pragma once
// The seats this player took in network wars, kept in the per-user folder so that the
// game started again with `--join CODE` takes its seat up again, also the seat of a
// room it created. A file a seat, readable by its owner only: the token is a secret.
// A game holds the lock of the seat it plays, so that a second game of the same player
// joining the room takes the other seat instead of putting the first one out.
#include <filesystem>
#include <optional>
#include <string>

#include "host/common/link_session.h"
#include "host/net/seat_file.h"

class SeatStore {
 public:
  // $XDG_STATE_HOME/skarnfeld/seats, else ~/.local/state/skarnfeld/seats; on Windows
  // %LOCALAPPDATA%\skarnfeld\seats. Empty when there is no such folder.
  static std::filesystem::path defaultFolder();

  explicit SeatStore(std::filesystem::path folder) : folder(std::move(folder)) {}

  // The seat kept for this seat of the room of this server, if any.
  std::optional<SeatTicket> find(const std::string& server, const std::string& room,
                                 int seat) const;
  // Keeps the ticket, replacing the seat's file atomically. Throws std::runtime_error.
  void keep(const std::string& server, const SeatTicket& ticket) const;
  // The lock of a seat of the room, none while another game holds it; without a folder,
  // a lock that holds nothing. Throws std::runtime_error.
  std::optional<SeatLock> hold(const std::string& room, int seat) const;

  struct Kept {
    SeatTicket ticket;
    SeatLock lock;
  };
  // The first seat kept for the room that no other game holds, with its lock.
  std::optional<Kept> takeUp(const std::string& server, const std::string& room) const;

 private:
  std::filesystem::path fileOf(const std::string& room, int seat,
                               const std::string& extension) const;
  std::filesystem::path folder;
};
