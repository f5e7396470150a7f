#include "host/common/link_session.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "protocol/codec.h"

namespace {

// Away leaves the switch instead of returning, so the last line also answers for a value outside
// the enumerators.
pc::LinkPresence presenceOf(protocol::Opponent opponent) {
  switch (opponent) {
    case protocol::Opponent::absent:
      return pc::LinkPresence::waitingForOpponent;
    case protocol::Opponent::present:
      return pc::LinkPresence::present;
    case protocol::Opponent::away:
      break;
  }
  return pc::LinkPresence::away;
}

// One handler a message type for std::visit; a type without one does not compile.
template <class... Handlers>
struct ByType : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for the compilers that do not yet deduce an aggregate's arguments (clang 14).
template <class... Handlers>
ByType(Handlers...) -> ByType<Handlers...>;

// "The WTO player" for a seat.
std::string playerOf(int seat) {
  return seat == 1 ? "The NATO player" : "The WTO player";
}

// Whether a game message ends the war: an answer that ends it, or E past the grace period.
bool endsTheWar(const protocol::ClientMessage& message) {
  if (const auto* answer = std::get_if<protocol::Answer>(&message))
    return answer->reply == protocol::Reply::end;
  return std::holds_alternative<protocol::EndWar>(message);
}

// Errors in answer to taking a seat, after which no attempt can succeed.
bool refusesTheSeat(protocol::ErrorCode code) {
  using protocol::ErrorCode;
  return code == ErrorCode::noRoom || code == ErrorCode::roomFull || code == ErrorCode::badToken ||
         code == ErrorCode::busy || code == ErrorCode::replaced;
}

}  // namespace

LinkSession::LinkSession(Start start, std::string room, std::optional<SeatTicket> ticket,
                         Events events)
    : start(start),
      roomCode(std::move(room)),
      ticket(std::move(ticket)),
      events(std::move(events)) {
  if (this->ticket) roomCode = this->ticket->room;
  resumedOnce = !this->ticket;
}

int LinkSession::seat() const {
  if (start == Start::watch) return 0;
  if (ticket) return ticket->seat;
  return start == Start::create ? 1 : 2;
}

void LinkSession::opened() {
  connected = true;
  seated = false;
  told.reset();
  if (!gaveUp) takeSeat();
}

void LinkSession::closed() {
  connected = false;
  seated = false;
  // Before the first seat the game still waits for the server's first word.
  if (!gaveUp && everSeated) events.presence(pc::LinkPresence::serverLost, 0);
}

void LinkSession::takeSeat() {
  protocol::ClientMessage request;
  if (start == Start::watch) {
    request = protocol::Watch{roomCode};
  } else if (ticket) {
    request = protocol::Resume{ticket->room, ticket->seat, ticket->token};
  } else if (start == Start::create) {
    request = protocol::Create{};
  } else {
    request = protocol::Join{roomCode};
  }
  events.sendFrame(protocol::encode(request));
}

void LinkSession::sendPending() {
  // Sending removes nothing; entries leave the queue when the server's messages show what became
  // of them.
  for (const Pending& p : pending) events.sendFrame(p.json);
}

void LinkSession::sendGame(const std::string& json) {
  protocol::Decoded<protocol::ClientMessage> decoded = protocol::decodeClientMessage(json);
  if (!decoded.message || gaveUp) return;
  noticed.clear();
  pending.push_back({json, *decoded.message});
  if (connected && seated) events.sendFrame(json);
  follow(*decoded.message);
}

void LinkSession::playing(bool now) {
  if (now && !inWar && warOver) {
    warDoing = protocol::Doing::planning;
    warOver = false;
  }
  inWar = now;
  watched = true;
}

void LinkSession::follow(const protocol::ClientMessage& message) {
  if (std::holds_alternative<protocol::Plan>(message)) warDoing = protocol::Doing::sent;
  if (std::holds_alternative<protocol::Answer>(message)) warDoing = protocol::Doing::answered;
}

// The strike revealed, the second strike agreed or the war over, and where a war stands
// when the seat is taken up again.
void LinkSession::follow(const protocol::ServerMessage& message) {
  using protocol::Doing;
  if (const auto* reveal = std::get_if<protocol::Reveal>(&message)) {
    if (reveal->round == 1) warDoing = Doing::answering;
    warOver = reveal->round == 2;
  } else if (const auto* decision = std::get_if<protocol::Decision>(&message)) {
    if (decision->secondStrike) warDoing = Doing::planning;
    warOver = !decision->secondStrike;
  } else if (const auto* r = std::get_if<protocol::Resumed>(&message)) {
    warOver = r->phase == protocol::Phase::over;
    if (r->phase == protocol::Phase::planning)
      warDoing = r->minePlan ? Doing::sent : Doing::planning;
    if (r->phase == protocol::Phase::answering)
      warDoing = r->mineAnswer ? Doing::answered : Doing::answering;
  }
}

std::optional<std::string> LinkSession::doingFrame() {
  // A watcher plays nothing to tell.
  if (start == Start::watch) return std::nullopt;
  if (!watched || !connected || !seated || gaveUp || told == doing()) return std::nullopt;
  told = doing();
  return protocol::encode(protocol::Activity{*told});
}

// What the server's account of the war shows it has taken is not sent again.
void LinkSession::settle(const protocol::Resumed& r) {
  const bool over = r.phase == protocol::Phase::over;
  std::erase_if(pending, [&](const Pending& p) {
    return std::visit(ByType{
                          [&](const protocol::Plan& plan) {
                            if (plan.war != r.war) return plan.war < r.war;
                            return over || plan.round < r.round ||
                                   (plan.round == r.round &&
                                    (r.minePlan || r.phase == protocol::Phase::answering));
                          },
                          [&](const protocol::Answer& answer) {
                            if (answer.war != r.war) return answer.war < r.war;
                            return over || r.round > 1 || r.mineAnswer.has_value();
                          },
                          [&](const protocol::EndWar&) { return over; },
                          [](const protocol::Activity&) { return true; },
                          // Taking a seat is the session's own, never a game message to send again.
                          [](const protocol::Create&) { return true; },
                          [](const protocol::Join&) { return true; },
                          [](const protocol::Resume&) { return true; },
                          [](const protocol::Watch&) { return true; },
                      },
                      p.message);
  });
}

// A reply that shows the server took a message of the game's.
void LinkSession::acknowledge(const protocol::ServerMessage& message) {
  // A reveal settles a plan just as its acceptance does, so either one is enough. A decision
  // settles the answer of its own war and any queued end of the war.
  std::erase_if(pending, [&](const Pending& p) {
    const auto* plan = std::get_if<protocol::Plan>(&p.message);
    if (const auto* accepted = std::get_if<protocol::PlanAccepted>(&message))
      return plan && plan->war == accepted->war && plan->round == accepted->round;
    if (const auto* reveal = std::get_if<protocol::Reveal>(&message))
      return plan && plan->war == reveal->war && plan->round == reveal->round;
    if (const auto* decision = std::get_if<protocol::Decision>(&message)) {
      if (const auto* answer = std::get_if<protocol::Answer>(&p.message))
        return answer->war == decision->war;
      return std::holds_alternative<protocol::EndWar>(p.message);
    }
    return false;
  });
}

void LinkSession::refuse(const std::string& message) {
  // Set before the callback, so that a call back into the session from there finds it already
  // closed to further messages.
  gaveUp = true;
  pending.clear();
  events.refused(message);
}

void LinkSession::received(const std::string& frame) {
  if (gaveUp) return;
  protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(frame);
  if (!decoded.message) return;
  const protocol::ServerMessage& message = *decoded.message;
  if (const auto* s = std::get_if<protocol::Seated>(&message)) {
    ticket = SeatTicket{s->room, s->seat, s->token};
    roomCode = s->room;
    seated = everSeated = true;
    events.seated(*ticket);
    sendPending();
    return;
  }
  if (const auto* a = std::get_if<protocol::OpponentActivity>(&message)) {
    opponent = a->doing;
    return;
  }
  if (const auto* p = std::get_if<protocol::Presence>(&message)) {
    // A player who comes back says anew what they do.
    if (p->opponent != protocol::Opponent::present) opponent.reset();
    events.presence(presenceOf(p->opponent), p->graceLeft);
    return;
  }
  if (const auto* e = std::get_if<protocol::Error>(&message)) {
    if (refusesTheSeat(e->code) && (!seated || e->code == protocol::ErrorCode::replaced)) {
      refuse(e->message);
      return;
    }
    // The one message a server of an earlier build does not know is the activity.
    if (e->code == protocol::ErrorCode::badType) return;
    // A refused plan is planned again; a message out of turn is not sent again.
    if (e->code == protocol::ErrorCode::badPlan) {
      std::erase_if(pending, [](const Pending& p) {
        return std::holds_alternative<protocol::Plan>(p.message);
      });
    } else if (e->code == protocol::ErrorCode::outOfTurn && !pending.empty()) {
      // Both ended the war at once: the other's end came first, and the game says so.
      if (endsTheWar(pending.front().message))
        noticed = playerOf(3 - seat()) + " ended the war first. This game's end was not needed";
      pending.pop_front();
    }
  } else if (std::holds_alternative<protocol::Watching>(message)) {
    seated = everSeated = true;
  } else if (const auto* r = std::get_if<protocol::Resumed>(&message)) {
    // A game started again on its kept seat has not seen what ended the war meanwhile; a
    // game that lost its connection sees the decision on its own screens.
    const int other = 3 - r->seat;
    if (!resumedOnce && r->phase == protocol::Phase::over && r->decision &&
        r->decision->endedBy == other)
      noticed = playerOf(other) + " ended the last war. 3 at the menu plays the next";
    resumedOnce = true;
    seated = everSeated = true;
    settle(*r);
    sendPending();
    follow(message);
  } else {
    acknowledge(message);
    follow(message);
  }
  events.gameMessage(frame);
}

// Successive waits are 0.25, 0.5, 1, 2, 4 and then 4 seconds again. The loop stops at the longest
// wait, so a high attempt count neither lengthens it nor overflows the delay.
double ReconnectBackoff::next() {
  constexpr double first = 0.25, longest = 4.0;
  double delay = first;
  for (int k = 0; k < attempts && delay < longest; ++k) delay *= 2;
  ++attempts;
  return std::min(delay, longest);
}
