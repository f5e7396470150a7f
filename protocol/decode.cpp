/*
 * Turns one JSON text into a typed client or server message, or into an error code with a reason.
 * Both public decoders go through one shared routine that checks the length, parses, checks the
 * version and picks the type, then hands the object to the reader for that direction. The readers
 * draw values through a wrapper that remembers which fields were asked for, so that leftovers can
 * be refused at the end. A refusal at any depth is an exception caught in the shared routine. A
 * reader that is handed a wrapper leaves its final check to the caller.
 */
#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <exception>
#include <string>
#include <vector>

#include "protocol/codec.h"
#include "protocol/room_code.h"

namespace protocol {

namespace json = boost::json;

namespace {

// Also the ceiling of "grace_left". It fits a 32-bit int, so the casts to int after a range check
// lose nothing.
constexpr long long largestWar = 1'000'000'000;
constexpr long long largestCityNumber = 100;  // the city table holds 100 cities a side
// Beyond a 32-bit int, so the deaths stay long long all the way.
constexpr long long largestDeaths = 1'000'000'000'000;
constexpr std::size_t tokenLength = 32;
constexpr std::size_t largestErrorText = 1000;

// Why a text is refused; thrown inside the decoder only and caught at its entry.
struct Refusal {
  ErrorCode code;
  std::string message;
};

// Being noreturn, it lets a function end in a refusal without a return value. The default code
// suits a wrong field; faults of JSON, version and type pass their own.
[[noreturn]] void refuse(const std::string& message, ErrorCode code = ErrorCode::badMessage) {
  throw Refusal{code, message};
}

// Boost.JSON keeps a number written with a fraction or an exponent as a double, and one too large
// for a signed 64-bit integer as unsigned, so 1.0, 1e3 and 9223372036854775808 are all refused.
// Both bounds are inclusive: with 1 to 2, a 2 passes and a 3 does not.
long long wholeNumber(const json::value& value, const std::string& what, long long least,
                      long long most) {
  const std::string range =
      " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ".";
  if (!value.is_int64()) refuse(what + range);
  const long long number = value.get_int64();
  if (number < least || number > most) refuse(what + range);
  return number;
}

// The fields of one object. Each is read once by name; a field the message does not
// have, or one left over that it should not have, is refused.
class Fields {
 public:
  // Keeps a reference to the object, so the parsed JSON must outlive the wrapper.
  Fields(const json::object& object, std::string where)
      : object_(object), where_(std::move(where)) {}

  // Notes the key once it is found; finish() depends on these notes. The reference returned points
  // into the parsed JSON.
  const json::value& field(const char* key) {
    const json::value* value = object_.if_contains(key);
    if (!value) refuse(where_ + " lacks the field \"" + key + "\".");
    read_.emplace_back(key);
    return *value;
  }
  std::string name(const char* key) const { return where_ + ": \"" + key + "\""; }

  long long integer(const char* key, long long least, long long most) {
    return wholeNumber(field(key), name(key), least, most);
  }
  bool boolean(const char* key) {
    const json::value& value = field(key);
    if (!value.is_bool()) refuse(name(key) + " must be true or false.");
    return value.get_bool();
  }
  // The limit counts bytes, not letters: in UTF-8 a character outside ASCII takes two to four.
  std::string text(const char* key, std::size_t longest) {
    const json::value& value = field(key);
    if (!value.is_string() || value.get_string().size() > longest) {
      refuse(name(key) + " must be a text of at most " + std::to_string(longest) + " characters.");
    }
    return std::string(value.get_string());
  }
  const json::array& array(const char* key) {
    const json::value& value = field(key);
    if (!value.is_array()) refuse(name(key) + " must be an array.");
    return value.get_array();
  }
  const json::object& object(const char* key) {
    const json::value& value = field(key);
    if (!value.is_object()) refuse(name(key) + " must be an object.");
    return value.get_object();
  }
  // Notes the key only when it is there and null. When it holds a value, the caller's next read
  // notes it; when it is missing the answer is false, and that next read refuses the message for
  // lacking the field.
  bool isNull(const char* key) {
    const json::value* value = object_.if_contains(key);
    return value && value->is_null() && (read_.emplace_back(key), true);
  }
  // One of `values`, by its name.
  template <class Enum, std::size_t count>
  Enum choice(const char* key, const std::array<Enum, count>& values, const char* (*nameOf)(Enum)) {
    // The names come from the functions the encoder writes with, so both sides share one spelling.
    // The index found among the names picks the value, so the two arrays must keep the same order.
    std::array<const char*, count> names;
    for (std::size_t k = 0; k < count; ++k) names[k] = nameOf(values[k]);
    return values[pick(key, names.data(), count)];
  }
  // The index of the field's name among `names`: one body for every choice, which keeps
  // the web engine's download small.
  std::size_t pick(const char* key, const char* const* names, std::size_t count) {
    // Twenty bytes cover the names in use; the longest, such as "out_of_turn", have eleven.
    const std::string given = text(key, 20);
    for (std::size_t k = 0; k < count; ++k) {
      if (given == names[k]) return k;
    }
    std::string list;
    for (std::size_t k = 0; k < count; ++k) list += std::string(k == 0 ? "" : " or ") + names[k];
    refuse(name(key) + " must be " + list + ".");
  }

  // Must run after the last field is read, or a field still to come would count as unknown. The
  // linear search is enough: the largest message, resumed, has twelve fields.
  void finish() const {
    for (const auto& entry : object_) {
      if (std::find(read_.begin(), read_.end(), entry.key()) == read_.end()) {
        refuse(where_ + " has an unknown field \"" + std::string(entry.key()) + "\".");
      }
    }
  }

 private:
  const json::object& object_;
  std::string where_;
  std::vector<std::string> read_;
};

// The type and length are checked before the elements are touched. [1, 5] gives side 1, number 5,
// while [1, 101] is refused. Whether that side has a city of that number is not checked here.
CityRef cityPair(const json::value& value, const std::string& what) {
  const json::array* pair = value.if_array();
  if (!pair || pair->size() != 2) refuse(what + " must be a pair [side, number].");
  return {static_cast<int>(wholeNumber((*pair)[0], what + " side", 1, 3)),
          static_cast<int>(wholeNumber((*pair)[1], what + " number", 1, largestCityNumber))};
}

// "sites" and "targets" of a plan, read from `fields`.
PlanBody planFields(Fields& fields, const std::string& where) {
  // finish() is left to the caller, because in a plan message these fields stand beside "war" and
  // "round" in the same object.
  PlanBody plan;
  const json::array& sites = fields.array("sites");
  if (sites.size() > landSites) {
    refuse(where + ": \"sites\" names at most " + std::to_string(landSites) + " cities.");
  }
  for (std::size_t i = 0; i < sites.size(); ++i) {
    plan.sites.push_back(cityPair(sites[i], where + ": site " + std::to_string(i + 1)));
  }
  const json::array& targets = fields.array("targets");
  // Sites may be fewer than ten, but targets need one entry a slot, because the index is the slot:
  // index 0 is slot 1, index 14 is slot 15. The exact length also keeps the writes below inside
  // the fixed array.
  if (targets.size() != missileSlots) {
    refuse(where + ": \"targets\" must have " + std::to_string(missileSlots) + " entries.");
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // The slot's optional stays empty, which means no missile there.
    if (targets[i].is_null()) continue;
    plan.targets[i] = cityPair(targets[i], where + ": target " + std::to_string(i + 1));
  }
  return plan;
}

// For a plan nested as an object of its own, which holds nothing else and so can be finished at
// once.
PlanBody planObject(const json::object& object, const std::string& where) {
  Fields fields(object, where);
  PlanBody plan = planFields(fields, where);
  fields.finish();
  return plan;
}

int warNumber(Fields& fields) {
  return static_cast<int>(fields.integer("war", 1, largestWar));
}
int roundNumber(Fields& fields) {
  return static_cast<int>(fields.integer("round", 1, 2));
}
int seatNumber(Fields& fields) {
  return static_cast<int>(fields.integer("seat", 1, 2));
}

// Hands on the canonical form instead of the text as sent, so that a code typed in small letters
// or without its dash compares equal to the written one.
std::string roomCode(Fields& fields) {
  std::optional<std::string> code = canonicalRoomCode(fields.text("room", 20));
  if (!code) refuse(fields.name("room") + " is not a room code.");
  return *code;
}

std::string token(Fields& fields) {
  std::string text = fields.text("token", tokenLength);
  // text() has already refused anything longer, so the length test here catches the shorter ones.
  if (text.size() != tokenLength ||
      text.find_first_not_of("0123456789abcdef") != std::string::npos) {
    refuse(fields.name("token") + " must be 32 small hexadecimal digits.");
  }
  return text;
}

constexpr std::array replies{Reply::yes, Reply::end};
constexpr std::array doings{Doing::menu, Doing::planning, Doing::sent, Doing::answering,
                            Doing::answered};

Reveal revealFields(Fields& fields, const std::string& where) {
  // A braced list is evaluated left to right, so "war" is read, and refused, before "round".
  Reveal reveal{warNumber(fields), roundNumber(fields), {}, {}};
  // The plans get a wrapper and a finish() of their own, so a key other than "1" and "2" is
  // refused. The outer finish() falls to decodeWith for a reveal message and to warReveals for a
  // nested one.
  Fields plans(fields.object("plans"), where + ": \"plans\"");
  reveal.plans[0] = planObject(plans.object("1"), where + ": plan 1");
  reveal.plans[1] = planObject(plans.object("2"), where + ": plan 2");
  plans.finish();
  const json::array& deaths = fields.array("deaths");
  if (deaths.size() != 3) refuse(where + ": \"deaths\" must have three numbers.");
  for (std::size_t side = 0; side < 3; ++side) {
    reveal.deaths[side] = wholeNumber(deaths[side], where + ": deaths", 0, largestDeaths);
  }
  return reveal;
}

Decision decisionFields(Fields& fields) {
  return {warNumber(fields), roundNumber(fields), fields.boolean("second_strike"),
          static_cast<int>(fields.integer("ended_by", 0, 2))};
}

Phase phaseOf(Fields& fields) {
  return fields.choice("phase", std::array{Phase::planning, Phase::answering, Phase::over},
                       phaseName);
}

// The "reveals" of a war's account, at most one a round.
std::vector<Reveal> warReveals(Fields& fields, const std::string& where) {
  const json::array& values = fields.array("reveals");
  if (values.size() > 2) refuse(where + ": \"reveals\" holds at most two rounds.");
  std::vector<Reveal> reveals;
  for (const json::value& value : values) {
    if (!value.is_object()) refuse(where + ": each of \"reveals\" must be an object.");
    Fields reveal(value.get_object(), where + ": reveal");
    reveals.push_back(revealFields(reveal, where + ": reveal"));
    reveal.finish();
  }
  return reveals;
}

// Null stands for no decision yet. Leaving the field out is refused, by the object() call below.
std::optional<Decision> warDecision(Fields& fields, const std::string& where) {
  if (fields.isNull("decision")) return std::nullopt;
  Fields decision(fields.object("decision"), where + ": \"decision\"");
  Decision read = decisionFields(decision);
  decision.finish();
  return read;
}

// The order of reading only settles which fault is reported first. Types without fields, such as
// create, read nothing here; finish() in decodeWith still refuses extra ones.
ClientMessage clientMessage(const std::string& type, Fields& fields) {
  if (type == "create") return Create{};
  if (type == "join") return Join{roomCode(fields)};
  if (type == "resume") {
    std::string room = roomCode(fields);
    int seat = seatNumber(fields);
    return Resume{room, seat, token(fields)};
  }
  if (type == "plan") {
    int war = warNumber(fields);
    int round = roundNumber(fields);
    return Plan{war, round, planFields(fields, "plan")};
  }
  if (type == "answer") {
    int war = warNumber(fields);
    int round = roundNumber(fields);
    return Answer{war, round, fields.choice("reply", replies, replyName)};
  }
  if (type == "end_war") return EndWar{};
  if (type == "activity") return Activity{fields.choice("doing", doings, doingName)};
  if (type == "watch") return Watch{roomCode(fields)};
  refuse("There is no client message of type \"" + type + "\".", ErrorCode::badType);
}

ServerMessage serverMessage(const std::string& type, Fields& fields) {
  if (type == "seated") {
    std::string room = roomCode(fields);
    int seat = seatNumber(fields);
    return Seated{room, seat, token(fields)};
  }
  if (type == "resumed") {
    Resumed resumed;
    resumed.room = roomCode(fields);
    resumed.seat = seatNumber(fields);
    resumed.war = warNumber(fields);
    resumed.round = roundNumber(fields);
    resumed.phase = phaseOf(fields);
    // Null means the seat has not sent its plan; the optional then stays empty. "mine_answer"
    // below works the same way.
    if (!fields.isNull("mine_plan")) {
      resumed.minePlan = planObject(fields.object("mine_plan"), "resumed: \"mine_plan\"");
    }
    resumed.opponentSent = fields.boolean("opponent_sent");
    if (!fields.isNull("mine_answer")) {
      resumed.mineAnswer = fields.choice("mine_answer", replies, replyName);
    }
    resumed.reveals = warReveals(fields, "resumed");
    resumed.decision = warDecision(fields, "resumed");
    return resumed;
  }
  if (type == "watching") {
    Watching watching;
    watching.room = roomCode(fields);
    watching.war = warNumber(fields);
    watching.round = roundNumber(fields);
    watching.phase = phaseOf(fields);
    watching.reveals = warReveals(fields, "watching");
    watching.decision = warDecision(fields, "watching");
    return watching;
  }
  if (type == "plan_accepted") {
    int war = warNumber(fields);
    return PlanAccepted{war, roundNumber(fields)};
  }
  if (type == "opponent_planned") {
    int war = warNumber(fields);
    return OpponentPlanned{war, roundNumber(fields)};
  }
  if (type == "presence") {
    Opponent opponent = fields.choice(
        "opponent", std::array{Opponent::absent, Opponent::present, Opponent::away}, opponentName);
    return Presence{opponent, static_cast<int>(fields.integer("grace_left", 0, largestWar))};
  }
  // Reveals and decisions share their readers with resumed and watching, which carry the same
  // fields nested.
  if (type == "reveal") return revealFields(fields, "reveal");
  if (type == "decision") return decisionFields(fields);
  if (type == "opponent_activity") {
    return OpponentActivity{fields.choice("doing", doings, doingName)};
  }
  if (type == "error") {
    // A new error code has to be added here as well as to the enumeration and errorCodeName, or
    // messages that carry it are refused.
    constexpr std::array codes{ErrorCode::badJson,    ErrorCode::badMessage, ErrorCode::tooBig,
                               ErrorCode::badVersion, ErrorCode::badType,    ErrorCode::outOfTurn,
                               ErrorCode::badToken,   ErrorCode::roomFull,   ErrorCode::noRoom,
                               ErrorCode::badPlan,    ErrorCode::flood,      ErrorCode::replaced,
                               ErrorCode::busy};
    ErrorCode code = fields.choice("code", codes, errorCodeName);
    return Error{code, fields.text("message", largestErrorText)};
  }
  refuse("There is no server message of type \"" + type + "\".", ErrorCode::badType);
}

template <class Message>
Decoded<Message> decodeWith(std::string_view text,
                            Message (*read)(const std::string& type, Fields& fields)) {
  // Comes before the parser, so a text of 8193 bytes is turned away without being parsed.
  if (text.size() > maxMessageBytes) {
    return {
        std::nullopt,
        {ErrorCode::tooBig, "A message may be at most " + std::to_string(maxMessageBytes) +
                                " bytes long; this one has " + std::to_string(text.size()) + "."}};
  }
  try {
    json::parse_options options;
    // The deepest messages nest seven levels: message, reveals, one reveal, its plans, one plan,
    // its sites, a city pair. A format that nests deeper than eight needs a higher limit.
    options.max_depth = 8;
    boost::system::error_code failure;
    json::value value = json::parse(text, failure, {}, options);
    if (failure) refuse("The message is not JSON (" + failure.message() + ").", ErrorCode::badJson);
    if (!value.is_object()) refuse("A message is one JSON object.", ErrorCode::badJson);
    Fields fields(value.get_object(), "message");
    const json::value* v = value.get_object().if_contains("v");
    // Checked before the type, so a message of another version gets badVersion even when its type
    // is unknown here.
    if (!v || !v->is_int64() || v->get_int64() != version) {
      refuse("This is protocol version " + std::to_string(version) +
                 "; the message must have \"v\":" + std::to_string(version) + ".",
             ErrorCode::badVersion);
    }
    const std::string type = fields.text("type", 40);
    // A second wrapper over the same object, so that errors name the message's type. It starts
    // without notes, so "v" and "type" are read once more to keep finish() from calling them
    // unknown.
    Fields body(value.get_object(), type);
    body.field("v");
    body.field("type");
    Message message = read(type, body);
    body.finish();
    return {std::move(message), {}};
  } catch (const Refusal& refusal) {
    return {std::nullopt, {refusal.code, refusal.message}};
  } catch (const std::exception& failure) {
    // Other standard exceptions, such as a failed allocation, become an error result too, so
    // callers need no try of their own.
    return {std::nullopt,
            {ErrorCode::badJson, std::string("The message cannot be read: ") + failure.what()}};
  }
}

}  // namespace

Decoded<ClientMessage> decodeClientMessage(std::string_view text) {
  return decodeWith<ClientMessage>(text, clientMessage);
}

Decoded<ServerMessage> decodeServerMessage(std::string_view text) {
  return decodeWith<ServerMessage>(text, serverMessage);
}

}  // namespace protocol
