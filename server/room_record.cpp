/*
 * Turns a room into a record of texts and numbers and back. Plans, reveals and the decision are
 * kept as encoded protocol messages and the phase and answers by name, with an empty text for what
 * is absent. Reading back checks one field after another and stops at the first that fails, with
 * the reason in fault and no room.
 */
#include "server/room_record.h"

#include "protocol/codec.h"
#include "protocol/room_code.h"

namespace {

using protocol::Phase;

template <class Wanted>
std::optional<Wanted> readAs(const std::string& text, std::string& fault) {
  protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(text);
  if (!decoded.message) {
    fault = decoded.error.message;
    return std::nullopt;
  }
  // The text may decode well and still be another kind of server message.
  if (const Wanted* wanted = std::get_if<Wanted>(&*decoded.message)) return *wanted;
  fault = "a stored message of the wrong type";
  return std::nullopt;
}

// A plan is a client message, hence a reader of its own. The war and round encoded with it are
// dropped, as the record has its own.
std::optional<protocol::PlanBody> readPlan(const std::string& text, std::string& fault) {
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(text);
  const protocol::Plan* plan =
      decoded.message ? std::get_if<protocol::Plan>(&*decoded.message) : nullptr;
  if (!plan) {
    fault = decoded.message ? "a stored plan of the wrong type" : decoded.error.message;
    return std::nullopt;
  }
  return plan->plan;
}

// An empty token stands for a seat not taken; roomOf allows that for the second seat alone.
bool validToken(const std::string& token) {
  return token.empty() ||
         (token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos);
}

}  // namespace

RoomRecord recordOf(const Room& room) {
  RoomRecord record;
  record.code = room.code;
  record.tokens = room.tokens;
  record.war = room.war;
  record.round = room.round;
  record.phase = protocol::phaseName(room.phase);
  for (int seat = 0; seat < 2; ++seat) {
    if (room.plans[seat]) {
      record.plans[seat] =
          protocol::encode(protocol::Plan{room.war, room.round, *room.plans[seat]});
    }
    if (room.answers[seat]) record.answers[seat] = protocol::replyName(*room.answers[seat]);
  }
  // The record has space for two reveals, one for each round of a war.
  for (size_t index = 0; index < room.reveals.size() && index < 2; ++index) {
    record.reveals[index] = protocol::encode(room.reveals[index]);
  }
  if (room.decision) record.decision = protocol::encode(*room.decision);
  return record;
}

std::optional<Room> roomOf(const RoomRecord& record, std::string& fault) {
  Room room;
  std::optional<std::string> code = protocol::canonicalRoomCode(record.code);
  // The code has to be in its canonical form already, since the Redis keys are built from it.
  if (!code || *code != record.code) return fault = "not a room code", std::nullopt;
  room.code = *code;
  if (!validToken(record.tokens[0]) || record.tokens[0].empty() || !validToken(record.tokens[1])) {
    return fault = "not a seat token", std::nullopt;
  }
  room.tokens = record.tokens;
  if (record.war < 1 || record.round < 1 || record.round > 2) {
    return fault = "no such war or round", std::nullopt;
  }
  room.war = record.war;
  room.round = record.round;
  const Phase phases[] = {Phase::planning, Phase::answering, Phase::over};
  bool known = false;
  for (Phase phase : phases) {
    // Compared through phaseName, which also wrote the text, so the two cannot drift apart.
    if (record.phase == protocol::phaseName(phase)) room.phase = phase, known = true;
  }
  if (!known) return fault = "no such phase", std::nullopt;
  for (int seat = 0; seat < 2; ++seat) {
    if (!record.plans[seat].empty()) {
      room.plans[seat] = readPlan(record.plans[seat], fault);
      if (!room.plans[seat]) return std::nullopt;
    }
    // These words have to match what replyName gives in recordOf.
    if (record.answers[seat] == "yes")
      room.answers[seat] = protocol::Reply::yes;
    else if (record.answers[seat] == "end")
      room.answers[seat] = protocol::Reply::end;
    else if (!record.answers[seat].empty())
      return fault = "no such answer", std::nullopt;
  }
  for (const std::string& text : record.reveals) {
    // After round 1 the second text is empty, so reveals gets one entry; with both filled it keeps
    // the order of the rounds.
    if (text.empty()) continue;
    std::optional<protocol::Reveal> reveal = readAs<protocol::Reveal>(text, fault);
    if (!reveal) return std::nullopt;
    room.reveals.push_back(*reveal);
  }
  if (!record.decision.empty()) {
    room.decision = readAs<protocol::Decision>(record.decision, fault);
    if (!room.decision) return std::nullopt;
  }
  return room;
}
