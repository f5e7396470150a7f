/*
 * Plays and checks one room through callbacks on one io_context: the bots' messages enter at
 * receive(), the watchers' at watched(), and timers set by later() send plans and answers. The
 * checking rests on the expected counts: a send adds the messages the server then owes each bot,
 * an arrival takes one off, an arrival at zero is an error, and what is left at stop() is lost. A
 * room goes from seating through rounds of plans, reveals and answers until finish() or giveUp()
 * sets done_.
 */
#include "bench/bots/match.h"

#include <iostream>

#include "protocol/codec.h"

namespace {

// Indexed by message.index(), so the names must stand in the order of the variant's alternatives;
// the assertion below checks only how many there are.
constexpr const char* messageNames[] = {
    "seated", "resumed",  "plan_accepted", "opponent_planned",  "presence",
    "reveal", "decision", "error",         "opponent_activity", "watching"};
static_assert(std::size(messageNames) == std::variant_size_v<protocol::ServerMessage>);

// Gives the same number as index() on a received message, so expect() and receive() count in the
// same slot.
template <class Message>
size_t indexOf() {
  return protocol::ServerMessage(Message{}).index();
}

// Takes in one more text; the result depends on the order of the texts too. std::hash need only
// agree within one process, which is enough as both sides compared belong to one Match.
size_t mixed(size_t hash, std::string_view text) {
  return hash * 1'000'003 ^ std::hash<std::string_view>{}(text);
}

double millisecondsBetween(Match::Clock::time_point from, Match::Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

Match::Match(boost::asio::io_context& io, BotConnection::Endpoint hostServer,
             BotConnection::Endpoint guestServer, boost::asio::ip::address source,
             const CityChoices& choices, const Scenario& scenario, Tally& tally, RunCounts& counts,
             unsigned seed)
    : choices_(choices),
      scenario_(scenario),
      tally_(tally),
      counts_(counts),
      random_(seed),
      bots_{Bot(io, hostServer, source), Bot(io, guestServer, source)} {
  for (int bot = 0; bot < 2; ++bot) {
    // The handlers keep this pointer, so a Match must stay where it was built; the worker holds
    // each through a unique_ptr.
    bots_[bot].link->onMessage = [this, bot](std::string_view text) { receive(bot, text); };
    bots_[bot].link->onFailure = [this, bot](const std::string& what) { failed(bot, what); };
  }
  // Sized once, before the handlers below take references to the elements; growing the vector
  // later would leave them dangling.
  watchers_.resize(scenario.watchers);
  for (int k = 0; k < scenario.watchers; ++k) {
    Watcher& watcher = watchers_[k];
    // Watchers alternate between the servers: of three, 0 and 2 go to the host's and 1 to the
    // guest's.
    watcher.link = std::make_unique<BotConnection>(io, k % 2 ? guestServer : hostServer, source);
    watcher.link->onMessage = [this, &watcher](std::string_view text) { watched(watcher, text); };
    watcher.link->onFailure = [this](const std::string& what) { failed(0, "watcher: " + what); };
  }
}

bool Match::ended() const {
  for (const Watcher& watcher : watchers_) {
    if (!watcher.link->idle()) return false;
  }
  return bots_[0].link->idle() && bots_[1].link->idle();
}

void Match::watch(Watcher& watcher) {
  watcher.link->open(
      [this, &watcher] { watcher.link->send(protocol::encode(protocol::Watch{room_})); });
}

void Match::watched(Watcher& watcher, std::string_view text) {
  protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(text);
  const bool told = decoded.message && std::holds_alternative<protocol::Watching>(*decoded.message);
  const bool warStep =
      decoded.message && (std::holds_alternative<protocol::Reveal>(*decoded.message) ||
                          std::holds_alternative<protocol::Decision>(*decoded.message));
  // The watching message has to come first and just once, and after it only reveals and decisions.
  // Text that cannot be decoded is neither and so ends here as well.
  if (told == watcher.told || (!told && !warStep)) {
    tally_.error("watcher told " + std::string(text.substr(0, 40)));
    return giveUp();
  }
  if (told) {
    watcher.told = true;
    return checkSeated();
  }
  watcher.hash = mixed(watcher.hash, text);
  ++watcher.messages;
}

void Match::start() {
  bots_[0].link->open([this] {
    // Counting after the send is soon enough: the reply is handled in a later callback on this
    // same thread.
    send(0, protocol::Create{});
    expect<protocol::Seated>(0);
    expect<protocol::Presence>(0);
  });
}

template <class Message>
void Match::expect(int bot) {
  ++bots_[bot].expected[indexOf<Message>()];
}

void Match::send(int bot, const protocol::ClientMessage& message) {
  bots_[bot].link->send(protocol::encode(message));
}

void Match::receive(int bot, std::string_view text) {
  protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(text);
  if (!decoded.message) {
    tally_.error("undecodable message: " + decoded.error.message);
    return giveUp();
  }
  const protocol::ServerMessage& message = *decoded.message;
  // In a room already done an error goes on to the count below; no expect() is made for errors, so
  // it is tallied as unexpected.
  if (const auto* error = std::get_if<protocol::Error>(&message); error && !done_) {
    const std::string kind = std::string("server error ") + protocol::errorCodeName(error->code);
    // Printed in full once per kind and process, since the tally is shared by the worker's
    // matches; repeats are only counted.
    if (tally_.errors.count(kind) == 0)
      std::cerr << "skarnfeld_bots: " << kind << ": " << error->message << "\n";
    tally_.error(kind);
    return giveUp();
  }
  int& expected = bots_[bot].expected[message.index()];
  if (expected == 0) {
    tally_.error(std::string("unexpected ") + messageNames[message.index()]);
    return giveUp();
  }
  --expected;
  // The host bot's copy is the standard for the watchers. It is hashed before the done_ check
  // because watchers go on hashing in a room given up.
  if (bot == 0 && (std::holds_alternative<protocol::Reveal>(message) ||
                   std::holds_alternative<protocol::Decision>(message))) {
    seatsHash_ = mixed(seatsHash_, text);
    ++seatsMessages_;
  }
  if (done_) return;  // a room given up still counts what it was owed
  std::visit(
      [&](const auto& body) {
        using Body = std::decay_t<decltype(body)>;
        if constexpr (std::is_same_v<Body, protocol::Seated>) onSeated(bot, body);
        if constexpr (std::is_same_v<Body, protocol::Presence>) onPresence(bot, body);
        if constexpr (std::is_same_v<Body, protocol::PlanAccepted> ||
                      std::is_same_v<Body, protocol::OpponentPlanned>) {
          onRoundStep(bot, body.war, body.round, messageNames[message.index()]);
        }
        if constexpr (std::is_same_v<Body, protocol::Reveal>) onReveal(bot, body);
        if constexpr (std::is_same_v<Body, protocol::Decision>) onDecision(bot, body);
      },
      message);
  checkSeated();
}

void Match::failed(int, const std::string& what) {
  if (done_) return;
  tally_.error("connection lost (" + what + ")");
  giveUp();
}

void Match::onSeated(int bot, const protocol::Seated& seated) {
  // Seats count from 1 and bots from 0. Only the host's seating goes further: it brings the room
  // code that the watchers and the guest need.
  if (seated.seat != bot + 1) {
    tally_.error("seated in the wrong seat");
    return giveUp();
  }
  if (bot == 1) return;
  room_ = seated.room;
  for (Watcher& watcher : watchers_) watch(watcher);
  bots_[1].link->open([this] {
    send(1, protocol::Join{room_});
    expect<protocol::Seated>(1);
    expect<protocol::Presence>(1);
    // The guest's arrival is announced to the host as well, so one join makes three messages due.
    expect<protocol::Presence>(0);
  });
}

void Match::onPresence(int, const protocol::Presence& presence) {
  // Tallied without giving up, so the room plays on.
  if (presence.opponent == protocol::Opponent::away) tally_.error("opponent away");
}

void Match::checkSeated() {
  // The guest must be connected first: while it is still connecting, the host may have had all its
  // messages, and every count would be zero with one seat empty.
  if (seated_ || done_ || !bots_[1].link->isOpen()) return;
  for (const Watcher& watcher : watchers_) {
    if (!watcher.told) return;
  }
  for (const Bot& bot : bots_) {
    for (int count : bot.expected) {
      if (count != 0) return;
    }
  }
  seated_ = true;
  ++tally_.roomsSeated;
  ++counts_.seated;
}

void Match::play() {
  if (!done_) beginRound();
}

void Match::beginRound() {
  for (int bot = 0; bot < 2; ++bot) {
    // What belongs to the round is cleared for both bots before either timer is set; sendPlan()
    // takes a filled sent on the other side to mean that both have planned. The hit cities stay,
    // as they last for the war.
    bots_[bot].sent.reset();
    bots_[bot].reveal.reset();
    bots_[bot].answer.reset();
    bots_[bot].decision.reset();
    later(bot, scenario_.planMin, scenario_.planMax, &Match::sendPlan);
  }
}

void Match::later(int bot, std::chrono::milliseconds min, std::chrono::milliseconds max,
                  void (Match::*step)(int)) {
  std::uniform_int_distribution<long> wait(min.count(), max.count());
  // Setting a new expiry cancels a wait still pending, whose handler then gets an error and does
  // nothing. The done_ check covers a wait that had already run out when the room ended.
  bots_[bot].timer.expires_after(std::chrono::milliseconds(wait(random_)));
  bots_[bot].timer.async_wait([this, bot, step](const boost::system::error_code& error) {
    if (!error && !done_) (this->*step)(bot);
  });
}

void Match::sendPlan(int bot) {
  Bot& self = bots_[bot];
  Bot& other = bots_[1 - bot];
  self.sent = randomPlan(choices_, bot + 1, self.hit, random_);
  send(bot, protocol::Plan{war_, round_, *self.sent});
  ++tally_.plansSent;
  expect<protocol::PlanAccepted>(bot);
  expect<protocol::OpponentPlanned>(1 - bot);
  // Only the second plan of a round makes the reveals due, one to each bot, and starts the latency
  // clock.
  if (other.sent) {
    secondPlanAt_ = Clock::now();
    expect<protocol::Reveal>(0);
    expect<protocol::Reveal>(1);
  }
}

void Match::onRoundStep(int, int war, int round, const char* what) {
  if (war != war_ || round != round_) tally_.error(std::string(what) + " for another round");
}

void Match::onReveal(int bot, const protocol::Reveal& reveal) {
  Bot& self = bots_[bot];
  // Both plans can be dereferenced: a reveal gets past the count in receive() only after both were
  // sent.
  if (reveal.war != war_ || reveal.round != round_ || reveal.plans[0] != *bots_[0].sent ||
      reveal.plans[1] != *bots_[1].sent) {
    tally_.error("reveal of other plans");
    return giveUp();
  }
  self.reveal = reveal;
  self.revealAt = Clock::now();
  const Bot& other = bots_[1 - bot];
  if (!other.reveal) return;
  // Measured up to the later of the two arrivals, so a round gives one figure, taken when the
  // second reveal is in.
  tally_.revealMilliseconds.push_back(
      millisecondsBetween(secondPlanAt_, std::max(self.revealAt, other.revealAt)));
  if (self.reveal->deaths != other.reveal->deaths) tally_.error("totals differ between the seats");
  for (int seat = 1; seat <= 2; ++seat) {
    // plans[2 - seat] is the other seat's plan: for seat 1 it is plans[1]. Targets left empty or
    // on another side are passed over; the rest are kept out of the seat's next launch cities.
    for (const auto& target : reveal.plans[2 - seat].targets) {
      if (target && target->side == seat) bots_[seat - 1].hit.push_back(*target);
    }
  }
  afterReveal();
}

// With two wars, war 1 has round 1, two yes answers and round 2; war 2 has round 1 and then one
// bot's end.
void Match::afterReveal() {
  if (round_ == 2) {
    if (++war_ > scenario_.wars) return finish();
    round_ = 1;
    for (Bot& bot : bots_) bot.hit.clear();
    return beginRound();
  }
  if (war_ < scenario_.wars) {
    for (int bot = 0; bot < 2; ++bot) {
      later(bot, scenario_.answerMin, scenario_.answerMax, &Match::answerYes);
    }
    return;
  }
  // The last war: one player ends it, the other is still thinking when the question closes.
  ender_ = std::uniform_int_distribution<int>(0, 1)(random_);
  later(ender_, scenario_.answerMin, scenario_.answerMax, &Match::answerEnd);
}

void Match::sendAnswer(int bot, protocol::Reply reply) {
  bots_[bot].answer = reply;
  send(bot, protocol::Answer{war_, round_, reply});
  const auto& otherAnswer = bots_[1 - bot].answer;
  // An end settles the question alone, a yes only when the other bot has already said yes. After a
  // first yes nothing is owed yet.
  if (reply == protocol::Reply::end || otherAnswer == protocol::Reply::yes) {
    expect<protocol::Decision>(0);
    expect<protocol::Decision>(1);
  }
}

void Match::onDecision(int bot, const protocol::Decision& decision) {
  // Before the last war ender_ is still 0 and that bot has said yes, so the decision wanted has
  // true and 0. If bot 1 ends war 2, it is war 2, round 1, false and seat 2.
  const bool ended = bots_[ender_].answer == protocol::Reply::end;
  const protocol::Decision wanted{war_, round_, !ended, ended ? ender_ + 1 : 0};
  if (decision != wanted) {
    tally_.error("wrong decision");
    return giveUp();
  }
  bots_[bot].decision = decision;
  if (!bots_[1 - bot].decision) return;
  if (ended) return finish();
  round_ = 2;
  beginRound();
}

void Match::finish() {
  done_ = true;
  ++tally_.roomsFinished;
  ++counts_.done;
}

void Match::giveUp() {
  if (done_) return;
  done_ = true;
  // A room that fails before seating is counted as seated too, or every process would wait out the
  // seating limit for it. The done_ check above keeps a room from being counted twice.
  if (!seated_) ++counts_.seated;
  ++counts_.done;
}

void Match::stop() {
  for (Bot& bot : bots_) {
    for (int count : bot.expected) tally_.lost += count;
    bot.timer.cancel();
    bot.link->close();
  }
  if (!done_) tally_.error("room stalled");
  for (Watcher& watcher : watchers_) {
    // Both the number and the hash must agree, so a missing, extra, altered or reordered message
    // shows.
    if (watcher.messages != seatsMessages_ || watcher.hash != seatsHash_) {
      tally_.error("a watcher saw other reveals or decisions than the seats");
    }
    watcher.link->close();
  }
  // Set last, because the stalled check above needs the state the room was in; from here late
  // timers and failures are ignored.
  done_ = true;
}
