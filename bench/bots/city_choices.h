#pragma once
// The cities a bot's plan may name, read from the game's city files: for each side the
// launch cities the planning screens can name and the targets they can name, so that the
// server takes every plan the bots make.
#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "protocol/messages.h"

struct CityChoices {
  std::array<std::vector<protocol::CityRef>, 2> launch;  // by seat: own nameable cities
  std::array<std::vector<protocol::CityRef>, 2> aim;     // by seat: enemy and neutral ones
};

// Throws std::runtime_error when a city file cannot be read.
CityChoices readCityChoices(const std::filesystem::path& folder);

// A plan for the seat as a player could make it: ten launch cities not in `hit` (fewer
// when fewer are left), a random target for each and for the five submarines.
protocol::PlanBody randomPlan(const CityChoices& choices, int seat,
                              const std::vector<protocol::CityRef>& hit, std::mt19937& random);
