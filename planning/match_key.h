#pragma once
// City names as the planning screens show them, and the five-letter key by which a
// typed or picked answer names a city.
#include <array>
#include <string>
#include <string_view>

// The first five characters of the text, blank-padded to five, with A to Z made small.
std::string matchKey(std::string_view text);

// The 15 characters of a stored name, and the name without its trailing blanks.
std::string nameText(const std::array<char, 15>& name);
std::string trimmedName(const std::array<char, 15>& name);
// A name blank-padded (or cut) to 15 characters.
std::array<char, 15> paddedName(std::string_view text);

// The number of the first city of the side whose key equals the key, 0 when none does.
int firstCityWithKey(int side, const std::string& key);

// The first city with the key, searching NATO, then the WTO, then the neutral side;
// side and number 0 when none has it.
struct CityRef {
  int side = 0, number = 0;
  bool operator==(const CityRef&) const = default;
};
CityRef firstCityOnAnySide(const std::string& key);

// Own cities a human can still name as launch sites: those not hit that are also the
// first of their side with their key (a later city sharing a key cannot be named).
int choosableLaunchCities(int side);

// Enemy and neutral cities a human can name as targets: those not hidden behind an own
// city with the same key, which the search finds first.
int aimableTargets(int player);
