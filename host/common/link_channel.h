#pragma once
// What a host needs of a link to the server for a network war (header-only): the game's
// messages handed on, and what arrived delivered to the PC on the host's own thread.
#include <optional>
#include <string>

#include "protocol/messages.h"

// The exit code of a game whose seat the server refused (no such room, a full room, a
// kept token it does not know), on the desktop and in the browser.
constexpr int seatRefusedExitCode = 5;

class LinkChannel {
 public:
  virtual ~LinkChannel() = default;
  // Tells the PC the seat and the room (pc/state.h); called again after each reset of
  // the PC, and the presence follows at the next delivery.
  virtual void attach() = 0;
  // A game message from the PC (pc::Host::linkSend).
  virtual void send(const std::string& json) = 0;
  // Delivers to the PC what has arrived; whether anything was delivered.
  virtual bool deliver() = 0;
  // Waits up to `seconds` of real time for something to arrive.
  virtual void await(double seconds) = 0;
  // What a host may say beside the game's screens while no connection is open: the
  // server's address and that it is tried again; empty while one is open.
  virtual std::string trouble() const { return ""; }
  // The game went from its menu into the network war (true), or back to its menu (false),
  // as the host read it from the game's prompts: for the other player to be told.
  virtual void playing(bool /*inWar*/) {}
  // What the other player's game last said its player does, if anything.
  virtual std::optional<protocol::Doing> opponentDoing() const { return std::nullopt; }
  // Why the server refused the seat during the war, once it has, where the host keeps
  // the game going (the link then does nothing more); empty otherwise.
  virtual std::string lostSeat() const { return ""; }
  // What a host may say beside the game's screens of the war meanwhile (LinkSession::notice).
  virtual std::string notice() const { return ""; }
};
