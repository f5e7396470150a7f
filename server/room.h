#pragma once
// One room's war between its two seats: the rounds, the hidden plans, the reveals, the
// second-strike answers and the decision. It knows no connection: each step returns
// the messages for the seats, and the hall delivers them.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages.h"

struct Outgoing {
  int seat;  // 1 or 2
  protocol::ServerMessage message;
};

// What one step of the war did: the messages to send and whether the room changed
// (and so must be stored).
struct RoomStep {
  std::vector<Outgoing> messages;
  bool changed = false;
  // What the room's watchers are sent: the reveals and decisions, once each.
  std::vector<protocol::ServerMessage> watched{};
};

class Room {
 public:
  std::string code;
  std::array<std::string, 2> tokens;  // empty while the seat has not been taken
  int war = 1;
  int round = 1;
  protocol::Phase phase = protocol::Phase::planning;
  std::array<std::optional<protocol::PlanBody>, 2> plans;  // of the round, until revealed
  std::array<std::optional<protocol::Reply>, 2> answers;
  std::vector<protocol::Reveal> reveals;  // of this war
  std::optional<protocol::Decision> decision;

  bool seatTaken(int seat) const { return !tokens[seat - 1].empty(); }

  RoomStep plan(int seat, const protocol::Plan& plan);
  RoomStep answer(int seat, const protocol::Answer& answer);
  // The seat's player ends the war because the other has been away too long.
  RoomStep endWar(int seat);

  // Where the war stands, as the seat may see it.
  protocol::Resumed resumedFor(int seat) const;
  // Where the war stands, as a watcher may see it: nothing of a plan not yet revealed.
  protocol::Watching watching() const;

 private:
  RoomStep decide(bool secondStrike, int endedBy);
};
