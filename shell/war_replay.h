#pragma once
// A recorded war fought again from its plans, as the network war fights a revealed
// strike, without asking anything.
#include <array>
#include <functional>

#include "protocol/war_record.h"

// The record's strikes, each with its countdown, flight, totals and instant replay;
// setClock is given each strike's time of day as it begins. Returns the totals they left. Throws
// std::runtime_error for a plan the planning screens could not have made in the world as the
// earlier strike left it.
std::array<long long, 3> replayWar(const protocol::WarRecord& record,
                                   const std::function<void(double)>& setClock);
