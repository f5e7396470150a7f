#pragma once
// A room's state as the store keeps it: plain columns for the seats and the round, and
// the plans, reveals and decision as the protocol's own messages, read back as strictly.
#include <array>
#include <optional>
#include <string>

#include "server/room.h"

struct RoomRecord {
  std::string code;
  std::array<std::string, 2> tokens;
  int war = 1;
  int round = 1;
  std::string phase;
  std::array<std::string, 2> plans;    // a plan message, or empty
  std::array<std::string, 2> answers;  // "yes", "end" or empty
  std::array<std::string, 2> reveals;  // a reveal message, or empty
  std::string decision;                // a decision message, or empty
};

RoomRecord recordOf(const Room& room);
// The room, or why the record is not one.
std::optional<Room> roomOf(const RoomRecord& record, std::string& fault);
