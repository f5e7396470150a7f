#pragma once
// Plans that the planning screens could make on the shipped cities, and the dead the
// game's own strike code counts for them.
#include <array>
#include <vector>

#include "protocol/messages.h"

// A plan of the seat in the world after the earlier rounds; `shift` varies the cities.
protocol::PlanBody screenPlan(int seat, const std::vector<protocol::Reveal>& earlier, int shift);

// A city of the seat's side that is hit in the world after the earlier rounds and could
// be named on the screens had it not been hit.
protocol::CityRef hitLaunchCity(int seat, const std::vector<protocol::Reveal>& earlier);

std::array<long long, 3> expectedDeaths(const std::vector<protocol::Reveal>& earlier,
                                        const protocol::PlanBody& nato,
                                        const protocol::PlanBody& wto);
