#pragma once
// The score of a one-player war and the rank titles of scores.
#include <cstdint>
#include <string>

constexpr int16_t highestScore = 32767;

// (enemy casualties - own casualties) / 1000 + 5000, rounded half to even and held
// to 0..32767.
int16_t scoreFromCasualties(int64_t enemyCasualties, int64_t ownCasualties);

// The score of the war for the human's side (1 or 2), from the cities hit in it.
int16_t warScore(int side);

// The 14-character title of floor(score / 1725) + 1; ranks below 1 get the first title.
const std::string& rankTitle(int16_t score);
