#pragma once
// The rules and the outcome of a room's war, from the game's own planning and strike
// code: the city table is set to the world as the war's earlier rounds left it, then the
// plan is checked or the round resolved. Each call holds the tables in a TableScope, so
// it throws std::logic_error off the server's thread.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "protocol/messages.h"

// Sets the game's city table to the world as these rounds of a war have left it.
void setWorldAfter(const std::vector<protocol::Reveal>& earlier);

// Why the planning screens could not have made the seat's plan in this war, or nothing.
std::optional<std::string> planRefusal(int seat, const std::vector<protocol::Reveal>& earlier,
                                       const protocol::PlanBody& plan);

// The dead of NATO, the WTO and the neutral cities after this round of the war.
std::array<long long, 3> roundDeaths(const std::vector<protocol::Reveal>& earlier,
                                     const std::array<protocol::PlanBody, 2>& plans);
