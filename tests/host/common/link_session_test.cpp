// The client's session of a network war without any transport: the seat it asks for,
// what it sends again after a lost connection, what it passes to the game, and when it
// gives up.
#include "host/common/link_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/codec.h"

namespace {

using protocol::Phase;

// Two overloads, so that a test can pass a bare message struct such as protocol::Plan or
// protocol::Seated: it converts to whichever of the two variants has it as an alternative. A
// struct that both variants held would make the call ambiguous.
std::string encoded(const protocol::ClientMessage& message) {
  return protocol::encode(message);
}
std::string encoded(const protocol::ServerMessage& message) {
  return protocol::encode(message);
}

const std::string token = "0123456789abcdef0123456789abcdef";
// The tests compare whole encoded texts, so one plan body serves everywhere. What tells the plans
// apart is the war and the round in front of it: plan12 is war 1, round 2, and plan21 is the first
// round of war 2.
const protocol::PlanBody somePlan{{{1, 1}}, {}};
const std::string plan11 = encoded(protocol::Plan{1, 1, somePlan});
const std::string plan12 = encoded(protocol::Plan{1, 2, somePlan});
const std::string plan21 = encoded(protocol::Plan{2, 1, somePlan});
const std::string answer1 = encoded(protocol::Answer{1, 1, protocol::Reply::yes});

// A session whose events are kept.
struct Recorded {
  // The vectors stand before the session because members are built in the order of their
  // declaration and destroyed in reverse: the session's callbacks write into these vectors, which
  // must exist before it is made and outlast it.
  std::vector<std::string> frames, game, refusals;
  std::vector<pc::LinkPresence> presence;
  std::vector<SeatTicket> seats;
  LinkSession session;

  explicit Recorded(LinkSession::Start start, std::string room = "",
                    std::optional<SeatTicket> ticket = std::nullopt)
      : session(start, room, ticket, events()) {}
  // The callbacks are matched by position: frames for the server, messages for the game, presence,
  // seat tickets, refusals. They hold a pointer to this Recorded, so it must stay where it was
  // built; a copy's session would still write into the first one's vectors. The seconds that come
  // with a presence are dropped.
  LinkSession::Events events() {
    return {[this](const std::string& f) { frames.push_back(f); },
            [this](const std::string& j) { game.push_back(j); },
            [this](pc::LinkPresence p, double) { presence.push_back(p); },
            [this](const SeatTicket& t) { seats.push_back(t); },
            [this](const std::string& m) { refusals.push_back(m); }};
  }
};

TEST(LinkSession, AsksForTheSeatItWantsAtEveryConnection) {
  const SeatTicket kept{"K7QM-2XPA", 1, token};
  struct Case {
    const char* name;
    LinkSession::Start start;
    std::string room;
    std::optional<SeatTicket> ticket;
    std::string request;
    // The seat known before the server has said anything: 1 for whoever creates a room, 2 for
    // whoever joins by its code, the ticket's own seat when one is kept, and 0 for a watcher.
    int seat;
  };
  const Case cases[] = {
      {"a new room", LinkSession::Start::create, "", std::nullopt, encoded(protocol::Create{}), 1},
      {"a room's code", LinkSession::Start::join, "K7QM-2XPA", std::nullopt,
       encoded(protocol::Join{"K7QM-2XPA"}), 2},
      {"a kept seat, also that of a created room", LinkSession::Start::join, "K7QM-2XPA", kept,
       encoded(protocol::Resume{"K7QM-2XPA", 1, token}), 1},
      {"a war to watch, taking no seat even with one kept", LinkSession::Start::watch, "K7QM-2XPA",
       kept, encoded(protocol::Watch{"K7QM-2XPA"}), 0},
  };
  for (const Case& c : cases) {
    Recorded r(c.start, c.room, c.ticket);
    EXPECT_EQ(r.session.seat(), c.seat) << c.name;
    // No reply arrives between the two connections, so the session has learnt nothing and must
    // make the same request again. Comparing the whole list also shows that closing sends nothing
    // and that each opening sends one frame.
    r.session.opened();
    r.session.closed();
    r.session.opened();
    EXPECT_EQ(r.frames, (std::vector<std::string>{c.request, c.request})) << c.name;
  }
}

TEST(LinkSession, ANewSeatIsKeptAndAskedForAgainWithItsToken) {
  // Seated changes what the next connection asks for: the first opening sends Create, the second
  // must send Resume with the token just given, or the player would end up in another new room.
  Recorded r(LinkSession::Start::create);
  r.session.opened();
  r.session.received(encoded(protocol::Seated{"K7QM-2XPA", 1, token}));
  r.session.received(encoded(protocol::Presence{protocol::Opponent::absent, 0}));
  EXPECT_EQ(r.seats, (std::vector<SeatTicket>{SeatTicket{"K7QM-2XPA", 1, token}}));
  EXPECT_EQ(r.session.room(), "K7QM-2XPA");
  EXPECT_TRUE(r.game.empty()) << "the seat and its token are no game message";
  r.session.closed();
  r.session.opened();
  EXPECT_EQ(r.frames.back(), encoded(protocol::Resume{"K7QM-2XPA", 1, token}));
  // An absent opponent is passed on as waitingForOpponent, and the lost connection as serverLost.
  // The second is told here because a seat was taken first; the next test shows the other case.
  EXPECT_EQ(r.presence, (std::vector<pc::LinkPresence>{pc::LinkPresence::waitingForOpponent,
                                                       pc::LinkPresence::serverLost}));
}

TEST(LinkSession, BeforeTheFirstSeatALostConnectionIsNotTold) {
  // Even a kept ticket does not count as being seated: the Resume request was sent but not
  // answered when the connection closed.
  Recorded r(LinkSession::Start::join, "K7QM-2XPA", SeatTicket{"K7QM-2XPA", 2, token});
  r.session.opened();
  r.session.closed();
  EXPECT_TRUE(r.presence.empty()) << "the game waits for the server's first word";
}

TEST(LinkSession, WhatIsTypedWhileAwayIsSentOnceSeated) {
  Recorded r(LinkSession::Start::create);
  r.session.sendGame(plan11);
  r.session.opened();
  // The one frame is the Create request. The plan, given before the connection was even open,
  // stays pending until Seated arrives and then goes out by itself.
  EXPECT_EQ(r.frames.size(), 1u) << "not before the seat";
  r.session.received(encoded(protocol::Seated{"K7QM-2XPA", 1, token}));
  EXPECT_EQ(r.frames.back(), plan11);
}

// After a lost connection the server's account of the war says what it has taken.
TEST(LinkSession, OnlyWhatTheServerHasNotTakenIsSentAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> pending;
    protocol::Resumed resumed;
    std::vector<std::string> sentAgain;
  };
  // Builds the server's account for seat 1. A filled minePlan or mineAnswer means the server has
  // this player's plan or answer of that round; left empty, it means that it lacks it.
  auto resumed = [](int war, int round, Phase phase, bool planIn, bool answerIn) {
    protocol::Resumed r{"K7QM-2XPA", 1, war, round, phase, {}, false, {}, {}, {}};
    if (planIn) r.minePlan = somePlan;
    if (answerIn) r.mineAnswer = protocol::Reply::yes;
    return r;
  };
  // A pending message goes out again only if the server can still use it. With the server planning
  // round 2 of war 1, plan11 is dropped as past and plan12 is sent, since minePlan is empty. Once
  // war 1 is over plan12 is dropped too, but plan21 belongs to the next war and is sent.
  const Case cases[] = {
      {"a plan not in", {plan11}, resumed(1, 1, Phase::planning, false, false), {plan11}},
      {"a plan in", {plan11}, resumed(1, 1, Phase::planning, true, false), {}},
      {"a plan revealed", {plan11}, resumed(1, 1, Phase::answering, false, false), {}},
      {"a plan of a round gone by", {plan11}, resumed(1, 2, Phase::planning, false, false), {}},
      {"an answer not in", {answer1}, resumed(1, 1, Phase::answering, false, false), {answer1}},
      {"an answer in", {answer1}, resumed(1, 1, Phase::answering, false, true), {}},
      {"an answer decided", {answer1}, resumed(1, 2, Phase::planning, false, false), {}},
      {"the second strike's plan",
       {plan12},
       resumed(1, 2, Phase::planning, false, false),
       {plan12}},
      {"the war over", {plan12}, resumed(1, 2, Phase::over, false, false), {}},
      {"the rematch's first plan", {plan21}, resumed(1, 2, Phase::over, false, false), {plan21}},
  };
  for (const Case& c : cases) {
    Recorded r(LinkSession::Start::join, "K7QM-2XPA", SeatTicket{"K7QM-2XPA", 1, token});
    // Given before the connection opens, so that each message is still pending when the server's
    // account arrives.
    for (const std::string& json : c.pending) r.session.sendGame(json);
    r.session.opened();
    // Drops the Resume request, which leaves in frames just what the account causes to be sent.
    r.frames.clear();
    r.session.received(encoded(c.resumed));
    EXPECT_EQ(r.frames, c.sentAgain) << c.name;
    ASSERT_EQ(r.game.size(), 1u) << c.name << ": the game hears where the war stands";
  }
}

TEST(LinkSession, RepliesThatTakeAMessageKeepItFromBeingSentAgain) {
  // Either reply proves that the plan of war 1, round 1 arrived: the server accepts it by name, or
  // reveals the round, which it does with the plans in.
  const protocol::ServerMessage replies[] = {protocol::PlanAccepted{1, 1},
                                             protocol::Reveal{1, 1, {}, {}}};
  for (const protocol::ServerMessage& reply : replies) {
    Recorded r(LinkSession::Start::join, "K7QM-2XPA", SeatTicket{"K7QM-2XPA", 1, token});
    r.session.opened();
    r.session.received(
        encoded(protocol::Resumed{"K7QM-2XPA", 1, 1, 1, Phase::planning, {}, false, {}, {}, {}}));
    r.session.sendGame(plan11);
    r.session.received(encoded(reply));
    r.session.closed();
    r.session.opened();
    r.frames.clear();
    // This account says planning with no plan in, which by the table of the test before would send
    // plan11 again. That nothing is sent shows that the session forgot the plan at the reply,
    // before the connection closed.
    r.session.received(
        encoded(protocol::Resumed{"K7QM-2XPA", 1, 1, 1, Phase::planning, {}, false, {}, {}, {}}));
    EXPECT_EQ(r.frames, std::vector<std::string>{}) << encoded(reply);
  }
}

TEST(LinkSession, ASeatRefusedEndsTheSessionAndOtherErrorsReachTheGame) {
  using protocol::ErrorCode;
  struct Case {
    ErrorCode code;
    bool seated;  // the error comes after the seat was taken
    bool refused;
  };
  // The first four codes end the session, with one refusal told and nothing for the game. replaced
  // does so even after the seat was taken. badPlan and outOfTurn concern a single message, so they
  // go to the game and the session lives on.
  const Case cases[] = {
      {ErrorCode::noRoom, false, true},   {ErrorCode::roomFull, false, true},
      {ErrorCode::badToken, false, true}, {ErrorCode::replaced, true, true},
      {ErrorCode::badPlan, true, false},  {ErrorCode::outOfTurn, true, false},
  };
  for (const Case& c : cases) {
    Recorded r(LinkSession::Start::join, "K7QM-2XPA");
    r.session.opened();
    // Seated itself is not passed to the game, so the counts below are those of the error alone.
    if (c.seated) r.session.received(encoded(protocol::Seated{"K7QM-2XPA", 2, token}));
    r.session.received(encoded(protocol::Error{c.code, "no"}));
    EXPECT_EQ(r.session.refusedForGood(), c.refused) << protocol::errorCodeName(c.code);
    EXPECT_EQ(r.refusals.size(), c.refused ? 1u : 0u) << protocol::errorCodeName(c.code);
    EXPECT_EQ(r.game.size(), c.refused ? 0u : 1u) << protocol::errorCodeName(c.code);
  }
}

// A watcher is refused for good when the room is not there or has its watchers; once it
// watches, the server's account and the war reach the game, and no seat is kept.
TEST(LinkSession, AWatcherGetsTheWarOrARefusalAndKeepsNoSeat) {
  const std::string watching =
      encoded(protocol::Watching{"K7QM-2XPA", 1, 1, protocol::Phase::planning, {}, std::nullopt});
  // The flag says whether the answer ends the session. An error that does must not reach the game
  // as well, while Watching is handed on with the text it came in.
  const std::vector<std::pair<std::string, bool>> answers = {
      {encoded(protocol::Error{protocol::ErrorCode::noRoom, "no"}), true},
      {encoded(protocol::Error{protocol::ErrorCode::busy, "full"}), true},
      {watching, false},
  };
  for (const auto& [answer, refused] : answers) {
    Recorded r(LinkSession::Start::watch, "K7QM-2XPA");
    r.session.opened();
    r.session.received(answer);
    EXPECT_EQ(r.session.refusedForGood(), refused) << answer;
    EXPECT_EQ(r.game, refused ? std::vector<std::string>{} : std::vector<std::string>{answer});
    EXPECT_TRUE(r.seats.empty()) << answer;
  }
}

// What the player does, from the host's word on the menu and the war's own messages.
TEST(LinkSession, TellsTheServerWhatThePlayerDoesOnceEachChange) {
  using protocol::Doing;
  // Reveals of the first and the second strike. They lead to different activities: after round 1
  // the player has a question to answer, after round 2 the war is over and there is nothing new to
  // tell.
  const protocol::Reveal first{1, 1, {}, {}}, second{1, 2, {}, {}};
  struct Step {
    const char* name;
    std::function<void(LinkSession&)> step;
    std::vector<Doing> told;  // the activities sent after it
  };
  const std::string answerEnd = encoded(protocol::Answer{1, 1, protocol::Reply::end});
  // The steps run in order on one session, so each row depends on those above it and cannot be
  // moved alone. An empty list means that the step changed nothing the server should hear: a
  // repeated menu, the other player's plan, or a lost connection.
  const Step steps[] = {
      {"seated, the host silent", [](LinkSession&) {}, {}},
      {"at the menu", [](LinkSession& s) { s.playing(false); }, {Doing::menu}},
      {"at the menu again", [](LinkSession& s) { s.playing(false); }, {}},
      {"into the war", [](LinkSession& s) { s.playing(true); }, {Doing::planning}},
      {"the plan sent", [&](LinkSession& s) { s.sendGame(plan11); }, {Doing::sent}},
      {"the other's plan in",
       [&](LinkSession& s) {
         s.received(encoded(protocol::OpponentPlanned{1, 1}));
       },
       {}},
      {"the strike revealed",
       [&](LinkSession& s) { s.received(encoded(first)); },
       {Doing::answering}},
      {"answered", [&](LinkSession& s) { s.sendGame(answer1); }, {Doing::answered}},
      {"the second strike agreed",
       [](LinkSession& s) {
         s.received(encoded(protocol::Decision{1, 1, true, 0}));
       },
       {Doing::planning}},
      {"its plan sent", [&](LinkSession& s) { s.sendGame(plan12); }, {Doing::sent}},
      {"the war over", [&](LinkSession& s) { s.received(encoded(second)); }, {}},
      {"back at the menu", [](LinkSession& s) { s.playing(false); }, {Doing::menu}},
      {"the rematch", [](LinkSession& s) { s.playing(true); }, {Doing::planning}},
      {"the connection lost", [](LinkSession& s) { s.closed(); }, {}},
      {"taken up again at the question",
       [](LinkSession& s) {
         // The last activity told was planning. The server's account now puts war 2 at the
         // question with this player's plan in, so answering is told, drawn from the account and
         // not from any new act of the player.
         s.opened();
         s.received(encoded(protocol::Resumed{
             "K7QM-2XPA", 1, 2, 1, Phase::answering, somePlan, true, {}, {}, {}}));
       },
       {Doing::answering}},
      {"ended", [&](LinkSession& s) { s.sendGame(answerEnd); }, {Doing::answered}},
  };
  Recorded r(LinkSession::Start::create);
  r.session.opened();
  r.session.received(encoded(protocol::Seated{"K7QM-2XPA", 1, token}));
  for (const Step& s : steps) {
    s.step(r.session);
    std::vector<Doing> told;
    // Activities are fetched from the session rather than sent through its frame callback. Asking
    // until nothing is left makes an activity told twice show up as an extra entry.
    for (std::optional<std::string> frame; (frame = r.session.doingFrame());) {
      const auto decoded = protocol::decodeClientMessage(*frame);
      // Stops the test before std::get would throw on a message of another kind.
      ASSERT_TRUE(std::holds_alternative<protocol::Activity>(*decoded.message)) << *frame;
      told.push_back(std::get<protocol::Activity>(*decoded.message).doing);
    }
    EXPECT_EQ(told, s.told) << s.name;
  }
}

TEST(LinkSession, TheOtherPlayersActivityGoesToTheHostNotTheGame) {
  Recorded r(LinkSession::Start::create);
  r.session.opened();
  r.session.received(encoded(protocol::Seated{"K7QM-2XPA", 1, token}));
  r.session.received(encoded(protocol::OpponentActivity{protocol::Doing::answering}));
  // A server that does not know the activity refuses it; nothing of that reaches the game.
  r.session.received(encoded(protocol::Error{protocol::ErrorCode::badType, "no activity"}));
  EXPECT_EQ(r.session.opponentDoing(), protocol::Doing::answering);
  // Neither message reaches the game, though other errors do, such as badPlan and outOfTurn in the
  // test of refused seats.
  EXPECT_TRUE(r.game.empty());
  // Once the other player's connection goes, nothing is known until they say it again.
  r.session.received(encoded(protocol::Presence{protocol::Opponent::away, 300}));
  EXPECT_EQ(r.session.opponentDoing(), std::nullopt);
}

// A game started again on its kept seat is told of a war the other player ended
// meanwhile, until it sends its next game message; nothing else is told.
TEST(LinkSession, AWarEndedByTheOtherWhileThisGameWasClosedIsTold) {
  struct Case {
    const char* name;
    int seat;
    bool kept;  // started on a kept seat
    Phase phase;
    // The seat that ended the war, or 0 if neither did so alone. The notice is due only when this
    // is the other seat and the game was started on a kept ticket.
    int endedBy;
    const char* told;
  } cases[] = {
      {"NATO back to a war the WTO ended", 1, true, Phase::over, 2,
       "The WTO player ended the last war. 3 at the menu plays the next"},
      {"the WTO back to a war NATO ended", 2, true, Phase::over, 1,
       "The NATO player ended the last war. 3 at the menu plays the next"},
      {"a war it ended itself", 1, true, Phase::over, 1, ""},
      {"a war both declined to go on", 1, true, Phase::over, 0, ""},
      {"a war going on", 1, true, Phase::answering, 0, ""},
      {"a connection lost and found again", 1, false, Phase::over, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded r(
        LinkSession::Start::join, "K7QM-2XPA",
        c.kept ? std::optional<SeatTicket>(SeatTicket{"K7QM-2XPA", c.seat, token}) : std::nullopt);
    r.session.opened();
    // Without a ticket the session first takes its seat and then loses the connection. The account
    // that follows is the same as for a kept seat, but this game was running all along, so no
    // notice is due.
    if (!c.kept) {
      r.session.received(encoded(protocol::Seated{"K7QM-2XPA", c.seat, token}));
      r.session.closed();
      r.session.opened();
    }
    protocol::Resumed resumed{"K7QM-2XPA", c.seat, 1, 1, c.phase, {}, false, {}, {}, {}};
    // Only a finished war carries a decision here: war 1, round 1, not going on, and who ended it.
    if (c.phase == Phase::over) resumed.decision = protocol::Decision{1, 1, false, c.endedBy};
    r.session.received(encoded(resumed));
    EXPECT_EQ(r.session.notice(), c.told);
    r.session.closed();
    r.session.opened();
    // The same account a second time must neither clear the notice nor change it; only the
    // player's next game message, here the first plan of war 2, takes it away.
    r.session.received(encoded(resumed));
    EXPECT_EQ(r.session.notice(), c.told) << "told until the game goes on";
    r.session.sendGame(encoded(protocol::Plan{2, 1, somePlan}));
    EXPECT_EQ(r.session.notice(), "");
  }
}

// Both players end the war at once: the one whose end the server refuses as out of turn
// is told that the other's came first; another refusal out of turn is not told.
TEST(LinkSession, AnEndOfTheWarRefusedAsTheOthersCameFirstIsTold) {
  struct Case {
    const char* name;
    int seat;
    protocol::ClientMessage sent;
    const char* told;
  } cases[] = {
      {"NATO's answer", 1, protocol::Answer{1, 1, protocol::Reply::end},
       "The WTO player ended the war first. This game's end was not needed"},
      {"the WTO's end past the grace period", 2, protocol::EndWar{},
       "The NATO player ended the war first. This game's end was not needed"},
      {"a yes", 1, protocol::Answer{1, 1, protocol::Reply::yes}, ""},
      {"a plan", 1, protocol::Plan{1, 1, somePlan}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded r(LinkSession::Start::join, "K7QM-2XPA", SeatTicket{"K7QM-2XPA", c.seat, token});
    r.session.opened();
    // The session must be seated before the game's message, so that it is really sent and the
    // error can be a reply to it.
    r.session.received(encoded(
        protocol::Resumed{"K7QM-2XPA", c.seat, 1, 1, Phase::answering, {}, false, {}, {}, {}}));
    r.session.sendGame(encoded(c.sent));
    // The error carries a code and a text but does not say which message it refuses, and it is the
    // same in all four cases. The notice must therefore depend on what the game had sent: an end
    // of the war, as an answer or as EndWar, and not a yes or a plan.
    r.session.received(encoded(protocol::Error{protocol::ErrorCode::outOfTurn, "Not due."}));
    EXPECT_EQ(r.session.notice(), c.told);
  }
}

TEST(ReconnectBackoff, WaitsLongerEachTimeUpToALimitAndStartsAgainAfterSuccess) {
  ReconnectBackoff backoff;
  std::vector<double> waits;
  // Seven waits are enough to see the doubling from 0.25 reach 4 at the fifth and stay there for
  // two more. All of these values are exact in binary, so comparing doubles for equality is sound.
  for (int k = 0; k < 7; ++k) waits.push_back(backoff.next());
  EXPECT_EQ(waits, (std::vector<double>{0.25, 0.5, 1, 2, 4, 4, 4}));
  backoff.reset();
  EXPECT_EQ(backoff.next(), 0.25);
}

}  // namespace
