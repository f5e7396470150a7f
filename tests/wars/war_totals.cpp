#include "tests/wars/war_totals.h"

#include <gtest/gtest.h>

#include <sstream>
#include <variant>

#include "protocol/codec.h"

// The casualty totals of a screen's text: the three numbers after "Deaths".
std::vector<long long> shownTotals(const std::string& screen) {
  std::vector<long long> totals;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Deaths");
    if (at == std::string::npos) continue;
    std::string digits;
    for (char c : line.substr(at)) {
      if (c >= '0' && c <= '9') digits += c;
    }
    totals.push_back(std::stoll(digits));
  }
  return totals;
}

// The server's totals of each round's reveal that the player received, by round.
std::map<int, std::vector<long long>> revealedTotals(const std::string& linkLog) {
  std::map<int, std::vector<long long>> totals;
  std::istringstream lines(linkLog);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("received ", 0) != 0) continue;
    auto decoded = protocol::decodeServerMessage(line.substr(9));
    if (!decoded.message) continue;
    if (const auto* reveal = std::get_if<protocol::Reveal>(&*decoded.message))
      totals[reveal->round] = {reveal->deaths.begin(), reveal->deaths.end()};
  }
  return totals;
}

// The same screen of both machines' strikes, and the totals equal to the server's.
void expectSameStrike(const HeadlessClient& nato, const HeadlessClient& wto,
                      const std::string& shot, int round) {
  const std::string natoScreen = nato.file(shot + ".txt"), wtoScreen = wto.file(shot + ".txt");
  ASSERT_FALSE(natoScreen.empty()) << shot;
  EXPECT_EQ(natoScreen, wtoScreen) << shot << ": the same hits, times and totals";
  const std::vector<long long> shown = shownTotals(natoScreen);
  EXPECT_EQ(shown.size(), 3u) << shot;
  EXPECT_EQ(revealedTotals(nato.file("link.log"))[round], shown) << shot << ": NATO's";
  EXPECT_EQ(revealedTotals(wto.file("link.log"))[round], shown) << shot << ": the WTO's";
}
