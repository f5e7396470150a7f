#pragma once
// A war's record (docs/war-record.md): the world it began from, each round's two plans
// with the totals after it, the second-strike decision and the war's totals, enough to
// fight the war again. A text of lines; the rounds are the protocol's own messages.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.h"

namespace protocol {

constexpr int warRecordVersion = 1;
// A record longer than this is refused unread.
constexpr std::size_t maxWarRecordBytes = 65536;
constexpr double secondsPerDay = 86400;
// The city files whose bytes make the world, in the order the record names them.
constexpr std::array<const char*, 3> worldFileNames{"NATO.CTY", "WTO.CTY", "CITY.CTY"};

// Who played: a one-player war as NATO or as the WTO, two players at one keyboard, or a
// network war between two machines.
enum class WarKind { nato, wto, twoPlayers, network };

struct WarRecord {
  std::array<std::string, 3> world;  // SHA-256 of each of worldFileNames, 64 hex digits
  WarKind kind = WarKind::nato;
  std::vector<Reveal> rounds;  // the first strike, then the second when one was fought
  // The PC's time of day as each strike of `rounds` began, in seconds since midnight:
  // the contact times count from the strike's start second, so a replay starts there too.
  std::vector<double> clocks;
  Decision decision;                  // the second-strike answers after the first strike
  std::array<long long, 3> totals{};  // the dead of NATO, the WTO and the neutral cities
  bool operator==(const WarRecord&) const = default;
};

const char* warKindName(WarKind kind);

std::string encodeWarRecord(const WarRecord& record);

struct DecodedWarRecord {
  std::optional<WarRecord> record;  // empty when the text is refused
  std::string error;                // why it was refused, naming the line
};

// Reads a record; any text that is not exactly what encodeWarRecord writes for some
// record is refused.
DecodedWarRecord decodeWarRecord(std::string_view text);

}  // namespace protocol
