/*
 * Gives the protocol's enumeration values their names on the wire. The encoder writes these names
 * and the decoder compares incoming text with them, so a change here alters both directions at
 * once and shuts out a peer that still uses the old name.
 */
#include "protocol/messages.h"

namespace protocol {

const char* errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::badJson:
      return "bad_json";
    case ErrorCode::badMessage:
      return "bad_message";
    case ErrorCode::tooBig:
      return "too_big";
    case ErrorCode::badVersion:
      return "bad_version";
    case ErrorCode::badType:
      return "bad_type";
    case ErrorCode::outOfTurn:
      return "out_of_turn";
    case ErrorCode::badToken:
      return "bad_token";
    case ErrorCode::roomFull:
      return "room_full";
    case ErrorCode::noRoom:
      return "no_room";
    case ErrorCode::badPlan:
      return "bad_plan";
    case ErrorCode::flood:
      return "flood";
    case ErrorCode::replaced:
      return "replaced";
    case ErrorCode::busy:
      return "busy";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so compilers can
  // warn when a new code lacks a name.
  return "";
}

const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::planning:
      return "planning";
    case Phase::answering:
      return "answering";
    case Phase::over:
      return "over";
  }
  return "";
}

const char* opponentName(Opponent opponent) {
  switch (opponent) {
    case Opponent::absent:
      return "absent";
    case Opponent::present:
      return "present";
    case Opponent::away:
      return "away";
  }
  return "";
}

const char* replyName(Reply reply) {
  // Whatever is not yes counts as end; a third reply would need its own case.
  return reply == Reply::yes ? "yes" : "end";
}

const char* doingName(Doing doing) {
  switch (doing) {
    case Doing::menu:
      return "menu";
    case Doing::planning:
      return "planning";
    case Doing::sent:
      return "sent";
    case Doing::answering:
      return "answering";
    case Doing::answered:
      return "answered";
  }
  return "";
}

}  // namespace protocol
