#pragma once
// The casualty totals of network wars: as a strike's screen shows them and as the server
// revealed them to a player, and the check that both machines fought the same strike.
#include <map>
#include <string>
#include <vector>

#include "tests/wars/headless_client.h"

// The casualty totals of a screen's text: the three numbers after "Deaths".
std::vector<long long> shownTotals(const std::string& screen);

// The server's totals of each round's reveal that the player received, by round.
std::map<int, std::vector<long long>> revealedTotals(const std::string& linkLog);

// The same screen of both machines' strikes, and the totals equal to the server's.
void expectSameStrike(const HeadlessClient& nato, const HeadlessClient& wto,
                      const std::string& shot, int round);
