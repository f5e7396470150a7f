#include "shell/network_war.h"

#include <optional>
#include <string>
#include <variant>

#include "cities/city_table.h"
#include "pc/keyboard.h"
#include "pc/link.h"
#include "planning/plan_human.h"
#include "planning/plan_rules.h"
#include "planning/plan_tables.h"
#include "protocol/codec.h"
#include "shell/network_plan.h"
#include "shell/network_screens.h"
#include "shell/reply.h"
#include "shell/second_strike.h"
#include "shell/war.h"
#include "shell/war_recorder.h"
#include "strike/casualties.h"
#include "strike/strike.h"
#include "strike/strike_outcome.h"

namespace {

using protocol::Reply;

// The room's war this machine plays next, unless the server says otherwise.
int nextWar = 1;

std::optional<protocol::ServerMessage> nextMessage() {
  while (std::optional<std::string> text = pc::linkReceive()) {
    protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(*text);
    if (decoded.message) return decoded.message;
  }
  return std::nullopt;
}

// Whether the strike left the totals the server counted.
bool totalsAgree(const std::array<long long, 3>& deaths) {
  for (int side = 1; side <= 3; ++side) {
    if (sideDeaths(side) != deaths[side - 1]) return false;
  }
  return true;
}

class NetworkWar {
 public:
  void play();

 private:
  void takeUp(const protocol::Resumed& resumed);
  void take(const protocol::ServerMessage& message);
  void takeDecision(const protocol::Decision& d);
  void takeAll();
  void rebuildRound(const protocol::Reveal& reveal);
  void fightRevealed(const protocol::Reveal& revealed);
  std::optional<protocol::Reveal> revealOf(const std::vector<protocol::Reveal>& reveals) const;
  // Plans, sends and waits for the reveal; false when the war ended without one.
  bool fightRound();
  void planOwnSide();
  void awaitServer(bool forPlan);
  bool secondStrikeAgreed();
  bool decided() const { return decision.has_value(); }
  // True for a second strike; the other player's end of the war is shown.
  bool settle();
  void send(const protocol::ClientMessage& message) { pc::linkSend(protocol::encode(message)); }
  void answer(Reply reply);

  const int seat = pc::linkSeat();
  const int opponent = 3 - pc::linkSeat();
  int war = 1, round = 1;
  bool mineSent = false;
  bool restartedAtQuestion = false;  // the first strike was fought before a restart
  std::optional<Reply> mineAnswer;
  std::optional<protocol::Reveal> reveal;  // of this round
  std::optional<protocol::Decision> decision;
  std::optional<std::string> refusal;  // why the server refused this machine's plan
  bool endAsked = false;  // end_war sent, the other player being away past the grace period
};

std::optional<protocol::Reveal> NetworkWar::revealOf(
    const std::vector<protocol::Reveal>& reveals) const {
  for (const protocol::Reveal& r : reveals) {
    if (r.war == war && r.round == round) return r;
  }
  return std::nullopt;
}

// The world as a round's strike left it, without showing the strike again.
void NetworkWar::rebuildRound(const protocol::Reveal& revealed) {
  enterRevealedPlans(revealed);
  resolveStrike();
  resetPlanTables();
  // Not shown on this machine: its record has the time of day it was rebuilt.
  strikeBegins();
  recordReveal(revealed);
}

// The round's strike on the screen, from both plans the server revealed.
void NetworkWar::fightRevealed(const protocol::Reveal& revealed) {
  enterRevealedPlans(revealed);
  strikeBegins();
  runStrike();
  recordReveal(revealed);
  if (!totalsAgree(revealed.deaths)) showServerTotals(revealed.deaths);
}

// Where the server says the war stands, after this machine was restarted: the strikes
// already fought are rebuilt, a plan or answer already sent stays sent. A strike revealed
// but not yet answered is fought on the screen, so that its totals come before the question.
void NetworkWar::takeUp(const protocol::Resumed& resumed) {
  if (resumed.phase == protocol::Phase::over) {
    war = resumed.war + 1;
    return;
  }
  war = resumed.war;
  round = resumed.round;
  for (const protocol::Reveal& r : resumed.reveals) {
    if (r.round < round) rebuildRound(r);
  }
  mineSent = resumed.minePlan.has_value();
  if (resumed.phase == protocol::Phase::answering) {
    reveal = revealOf(resumed.reveals);
    restartedAtQuestion = true;
    mineAnswer = resumed.mineAnswer;
    if (reveal && mineAnswer) rebuildRound(*reveal);
    if (reveal && !mineAnswer) fightRevealed(*reveal);
  }
}

// A message during the war: what the server says of this round and this war.
void NetworkWar::take(const protocol::ServerMessage& message) {
  if (const auto* r = std::get_if<protocol::Reveal>(&message)) {
    if (r->war == war && r->round == round) reveal = *r;
  } else if (const auto* d = std::get_if<protocol::Decision>(&message)) {
    takeDecision(*d);
  } else if (const auto* a = std::get_if<protocol::PlanAccepted>(&message)) {
    if (a->war == war && a->round == round) mineSent = true;
  } else if (const auto* e = std::get_if<protocol::Error>(&message)) {
    if (e->code == protocol::ErrorCode::badPlan) refusal = e->message;
  } else if (const auto* resumed = std::get_if<protocol::Resumed>(&message)) {
    // Back after a lost connection: what came meanwhile is in the server's account.
    if (!reveal) reveal = revealOf(resumed->reveals);
    if (resumed->decision) takeDecision(*resumed->decision);
    if (resumed->war == war && resumed->round > round && !decision)
      decision = protocol::Decision{war, 1, true, 0};
    if (round == 1 && resumed->mineAnswer) mineAnswer = resumed->mineAnswer;
    if (resumed->war > war && !decision) decision = protocol::Decision{war, round, false, 0};
  }
}

void NetworkWar::takeDecision(const protocol::Decision& d) {
  // The first strike's "yes" is not taken again for the second.
  if (d.war == war && !(round == 2 && d.secondStrike)) decision = d;
}

void NetworkWar::takeAll() {
  while (std::optional<protocol::ServerMessage> message = nextMessage()) take(*message);
}

void NetworkWar::planOwnSide() {
  resetPlanTables();
  // Player 1's submarines are handed out first, as at one keyboard.
  if (seat == 2) {
    for (int slot = landSlots + 1; slot <= planSlots; ++slot) nextSubmarine();
  }
  planHuman(seat);
  send(protocol::Plan{war, round, planBody(planFromTables(seat))});
  mineSent = true;
}

// The waiting screen until the server's reveal (or decision) comes. Once the other
// player has been away past the grace period, E ends the war.
void NetworkWar::awaitServer(bool forPlan) {
  std::string shown;
  bool drawn = false;
  for (;;) {
    takeAll();
    if (forPlan ? (reveal || decided() || refusal) : decided()) return;
    const std::string presence = presenceLine(opponent);
    // Nothing is awaited of the other player once this one has ended the war.
    const bool quiet = !forPlan && mineAnswer == Reply::end;
    if (!quiet && (!drawn || presence != shown)) {
      if (forPlan) {
        showWaitingForPlan(seat, presence);
      } else {
        showWaitingForAnswer(seat, presence);
      }
      shown = presence;
      drawn = true;
    }
    if (pc::keyWaiting()) {
      const std::string key = pc::readKey();
      const bool mayEnd = pc::linkPresence() == pc::LinkPresence::away && pc::linkGraceLeft() <= 0;
      if ((key == "e" || key == "E") && mayEnd && !endAsked) {
        send(protocol::EndWar{});
        endAsked = true;
      }
      continue;
    }
    // While the other player is away the count of the seconds left goes on.
    pc::linkWait(pc::linkPresence() == pc::LinkPresence::away ? 1 : 0);
  }
}

bool NetworkWar::fightRound() {
  for (;;) {
    if (!mineSent) planOwnSide();
    refusal.reset();
    awaitServer(true);
    if (!refusal) break;
    // A plan the server refuses is planned again; the screens make none such.
    showPlanRefused(*refusal);
    mineSent = false;
  }
  if (!reveal) return false;
  fightRevealed(*reveal);
  return true;
}

void NetworkWar::answer(Reply reply) {
  send(protocol::Answer{war, 1, reply});
  mineAnswer = reply;
}

// The question as at one keyboard, asked on both machines; the other machine's end of
// the war closes it.
bool NetworkWar::secondStrikeAgreed() {
  for (;;) {
    showSecondStrikeQuestion();
    if (mineAnswer) break;
    // Wait for the first key of the reply, or the other player's end of the war.
    takeAll();
    while (!decided() && !pc::keyWaiting()) {
      pc::linkWait(0);
      takeAll();
    }
    if (decided()) return settle();
    const std::string reply = normaliseYesNo(readSecondStrikeReply());
    takeAll();
    if (decided()) return settle();
    if (reply == "Y") {
      answer(Reply::yes);
      break;
    }
    if (reply != "N") continue;
    const std::string sure = normaliseYesNo(askSure());
    takeAll();
    if (decided()) return settle();
    if (sure == "Y") {
      answer(Reply::end);
      break;
    }
  }
  awaitServer(false);
  return settle();
}

bool NetworkWar::settle() {
  recordDecision(*decision);
  if (decision->secondStrike) return true;
  if (decision->endedBy == opponent) showEndedByOpponent(opponent);
  return false;
}

void NetworkWar::play() {
  // A restarted machine learns from the server where the war stands before it plans.
  // Esc gives the wait up and goes back to the menu.
  while (pc::linkPresence() == pc::LinkPresence::none) {
    showConnecting(seat);
    for (std::string key = pc::readKey(); !key.empty(); key = pc::readKey())
      if (key == "\x1b") return;
    pc::linkWait(0);
  }
  war = nextWar;
  beginWarRecord(protocol::WarKind::network);
  std::optional<protocol::Resumed> resumed;
  while (std::optional<protocol::ServerMessage> message = nextMessage()) {
    if (const auto* r = std::get_if<protocol::Resumed>(&*message)) resumed = *r;
  }
  if (resumed) takeUp(*resumed);

  if (round == 1) {
    if (!restartedAtQuestion && !fightRound()) {
      settle();
    } else if (secondStrikeAgreed()) {
      round = 2;
      mineSent = false;
      reveal.reset();
      decision.reset();
    }
  }
  if (round == 2 && !fightRound()) settle();
  finishWarRecord();
  resetWorld();
  nextWar = war + 1;
}

}  // namespace

void resetNetworkWars() {
  nextWar = 1;
}

void runNetworkWar() {
  NetworkWar war;
  war.play();
}
