#pragma once
// The seats this player took in network wars, kept in the per-user folder so that the
// game started again with `--join CODE` takes its seat up again, also the seat of a
// room it created. A file a room, readable by its owner only: the token is a secret.
#include <filesystem>
#include <optional>
#include <string>

#include "host/common/link_session.h"

class SeatStore {
 public:
  // $XDG_STATE_HOME/skarnfeld/seats, else ~/.local/state/skarnfeld/seats; on Windows
  // %LOCALAPPDATA%\skarnfeld\seats. Empty when there is no such folder.
  static std::filesystem::path defaultFolder();

  explicit SeatStore(std::filesystem::path folder) : folder(std::move(folder)) {}

  // The seat kept for the room of this server, if any.
  std::optional<SeatTicket> find(const std::string& server, const std::string& room) const;
  // Keeps the ticket, replacing the room's file atomically. Throws std::runtime_error.
  void keep(const std::string& server, const SeatTicket& ticket) const;

 private:
  std::filesystem::path fileOf(const std::string& room) const;
  std::filesystem::path folder;
};
