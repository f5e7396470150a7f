#pragma once
// The messages of the network war's protocol, version 1 (docs/protocol.md): what a
// client sends the server and what the server sends back, one JSON object a message.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace protocol {

constexpr int version = 1;
// A message (one WebSocket text frame) longer than this is refused with too_big.
constexpr std::size_t maxMessageBytes = 8192;
constexpr int landSites = 10;     // launch cities a plan names at most
constexpr int missileSlots = 15;  // ten land sites, then the five submarines

// A city as the city table numbers it: side 1 NATO, 2 WTO, 3 neutral; number 1-based.
struct CityRef {
  int side = 0;
  int number = 0;
  bool operator==(const CityRef&) const = default;
};

// One player's plan: the launch cities in slot order (ten, fewer when the side has
// fewer it can name) and a target for each of the fifteen slots, none for a slot
// without a missile. The submarines of slots 11 to 15 follow from the seat.
struct PlanBody {
  std::vector<CityRef> sites;
  std::array<std::optional<CityRef>, missileSlots> targets{};
  bool operator==(const PlanBody&) const = default;
};

enum class Reply { yes, end };

// Client to server.
struct Create {
  bool operator==(const Create&) const = default;
};
struct Join {
  std::string room;
  bool operator==(const Join&) const = default;
};
struct Resume {
  std::string room;
  int seat = 0;
  std::string token;
  bool operator==(const Resume&) const = default;
};
struct Plan {
  int war = 0;
  int round = 0;
  PlanBody plan;
  bool operator==(const Plan&) const = default;
};
struct Answer {
  int war = 0;
  int round = 0;
  Reply reply = Reply::yes;
  bool operator==(const Answer&) const = default;
};
struct EndWar {
  bool operator==(const EndWar&) const = default;
};
// What a player does, as the game shows it: not in the network war (at the menu or a game
// of its own), planning, the plan sent, at the second-strike question, the answer sent.
enum class Doing { menu, planning, sent, answering, answered };
struct Activity {
  Doing doing = Doing::menu;
  bool operator==(const Activity&) const = default;
};
// A third person follows the room's war from the reveals on; no seat is taken.
struct Watch {
  std::string room;
  bool operator==(const Watch&) const = default;
};
using ClientMessage = std::variant<Create, Join, Resume, Plan, Answer, EndWar, Activity, Watch>;

// Server to client.
struct Seated {
  std::string room;
  int seat = 0;
  std::string token;
  bool operator==(const Seated&) const = default;
};

// Both plans of one round and the server's casualty totals after it (NATO, WTO,
// neutral, counted over the whole war so far).
struct Reveal {
  int war = 0;
  int round = 0;
  std::array<PlanBody, 2> plans;
  std::array<long long, 3> deaths{};
  bool operator==(const Reveal&) const = default;
};

struct Decision {
  int war = 0;
  int round = 0;
  bool secondStrike = false;
  int endedBy = 0;  // the seat that ended the war, 0 when no one did
  bool operator==(const Decision&) const = default;
};

enum class Phase {
  planning,   // plans of the round are being collected
  answering,  // the first strike is revealed; the second-strike answers are due
  over        // the war is over; a plan for the next war starts the rematch
};

// What a seat needs to take up the war where it stands: the round's state, its own
// plan and answer when sent, and the reveals (and decision) of the war so far.
struct Resumed {
  std::string room;
  int seat = 0;
  int war = 0;
  int round = 0;
  Phase phase = Phase::planning;
  std::optional<PlanBody> minePlan;  // this seat's plan of the round, when sent
  bool opponentSent = false;
  std::optional<Reply> mineAnswer;  // this seat's second-strike answer, when sent
  std::vector<Reveal> reveals;
  std::optional<Decision> decision;  // in phase over
  bool operator==(const Resumed&) const = default;
};

// What a watcher is told on coming in: where the war stands and the reveals (and the
// decision) of the war so far, nothing of a plan not yet revealed and no token.
struct Watching {
  std::string room;
  int war = 0;
  int round = 0;
  Phase phase = Phase::planning;
  std::vector<Reveal> reveals;
  std::optional<Decision> decision;  // in phase over
  bool operator==(const Watching&) const = default;
};

struct PlanAccepted {
  int war = 0;
  int round = 0;
  bool operator==(const PlanAccepted&) const = default;
};
struct OpponentPlanned {
  int war = 0;
  int round = 0;
  bool operator==(const OpponentPlanned&) const = default;
};

enum class Opponent { absent, present, away };
struct Presence {
  Opponent opponent = Opponent::absent;
  int graceLeft = 0;  // seconds until an away opponent's seat may be given up; else 0
  bool operator==(const Presence&) const = default;
};

// The other seat's activity, as its game last told it.
struct OpponentActivity {
  Doing doing = Doing::menu;
  bool operator==(const OpponentActivity&) const = default;
};

enum class ErrorCode {
  badJson,
  badMessage,
  tooBig,
  badVersion,
  badType,
  outOfTurn,
  badToken,
  roomFull,
  noRoom,
  badPlan,
  flood,
  replaced,
  busy
};
struct Error {
  ErrorCode code = ErrorCode::badJson;
  std::string message;
  bool operator==(const Error&) const = default;
};

using ServerMessage = std::variant<Seated, Resumed, PlanAccepted, OpponentPlanned, Presence, Reveal,
                                   Decision, Error, OpponentActivity, Watching>;

// The wire names: "bad_json", "planning", "away", "yes", ...
const char* errorCodeName(ErrorCode code);
const char* phaseName(Phase phase);
const char* opponentName(Opponent opponent);
const char* replyName(Reply reply);
const char* doingName(Doing doing);

}  // namespace protocol
