#pragma once
// Pieces of the scripts of network wars (header-only): each side's plans by key, as
// two_players.script plans them, and the steps around them.
#include <string>

namespace network_scripts {

inline const char* const natoSites[2][10] = {
    {"Amsterdam", "Anchorage", "Ankara", "Athens", "Atlanta", "Barcelona", "Bergen", "Birmingham",
     "Bonn", "Boston"},
    // The second strike launches from cities the first one left untouched.
    {"Amsterdam", "Anchorage", "Ankara", "Athens", "Atlanta", "Barcelona", "Bergen", "Birmingham",
     "Boston", "Calgary"}};
inline const char* const wtoSites[2][10] = {
    {"Alma-Ata", "Ashkhabad", "Baku", "Berlin", "Bucharest", "Budapest", "Cluj-Napoca",
     "Dnepropetrovsk", "Donetsk", "Dresden"},
    {"Alma-Ata", "Ashkhabad", "Cluj-Napoca", "Dnepropetrovsk", "Donetsk", "Dresden", "Dushanbe",
     "Frunze", "Gorky", "Irkutsk"}};
inline const char* const natoTargets[15] = {"Moscow", "Leningrad", "Kiev",     "Minsk", "Berlin",
                                            "Warsaw", "Prague",    "Budapest", "Sofia", "Bucharest",
                                            "Omsk",   "Tashkent",  "Baku",     "Riga",  "Odessa"};
inline const char* const wtoTargets[15] = {
    "Washington", "New York", "London",   "Paris", "Bonn",    "Rome",   "Chicago", "Los Angeles",
    "Madrid",     "Ottawa",   "Brussels", "Oslo",  "Houston", "Munich", "Toronto"};

inline const char* const* launchCities(int seat, int round) {
  return seat == 1 ? natoSites[round - 1] : wtoSites[round - 1];
}
inline const char* const* targetCities(int seat) {
  return seat == 1 ? natoTargets : wtoTargets;
}

// The planning screens of one side in one round, answered by key.
inline std::string plan(int seat, int round = 1) {
  std::string text = "expect Enter cities to launch from\n";
  for (int k = 0; k < 10; ++k) text += std::string("line ") + launchCities(seat, round)[k] + "\n";
  text += "expect Target Select\n";
  for (int k = 0; k < 15; ++k) text += std::string("line ") + targetCities(seat)[k] + "\n";
  return text;
}

// Past the title to choice "3".
inline const std::string toTheWar =
    "expect Version\nkey enter\nexpect Enter number of option\nline 3\n";
// The casualty totals wait for a key; 30 seconds later the replay's closing wait has begun.
inline std::string strike(const std::string& shot = "") {
  return "expect Total Neatral Deaths are\n" + (shot.empty() ? "" : "shot " + shot + "\n") +
         "key enter\nafter 30\nkey enter\n";
}
inline const std::string yesAtQuestion = "expect Proceed with second strike ?\nline y\n";
inline const std::string endAtQuestion =
    "expect Proceed with second strike ?\nline n\nexpect Are you sure\nline y\n";
inline const std::string endedByNato =
    "expect The NATO player has ended the war.\nexpect Press any key to continue.\nkey enter\n";
inline const std::string quit =
    "expect Enter number of option\nline 6\nexpect Do you really\nline y\n";

}  // namespace network_scripts
