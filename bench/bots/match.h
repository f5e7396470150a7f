#pragma once
// One room played by two bots as two players play it: the first creates the room, the
// second joins with its code, and once every room of the run is seated (and watched, with
// watchers) both plan each round after a while of thought and answer the second-strike
// question. The match checks every message the server sends against what the protocol
// promises, that each watcher gets the seats' reveals and decisions, and times the reveals.
#include <array>
#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bots/bot_connection.h"
#include "bench/bots/city_choices.h"
#include "bench/bots/tally.h"
#include "protocol/messages.h"

struct Scenario {
  int wars = 2;  // every war but the last with a second strike; the last ended by one seat
  std::chrono::milliseconds planMin{5000}, planMax{30000};     // thinking over a plan
  std::chrono::milliseconds answerMin{1000}, answerMax{5000};  // and over the answer
  int watchers = 0;  // watching each room from its seating on, on the host's and guest's servers
};

// Counts shared by the matches of every process (in memory they share).
struct RunCounts {
  std::atomic<long> seated{0};  // rooms with both seats taken (or given up)
  std::atomic<long> done{0};    // rooms finished (or given up)
};

class Match {
 public:
  using Clock = std::chrono::steady_clock;

  // Both bots connect from `source` (unspecified: the system's choice).
  Match(boost::asio::io_context& io, BotConnection::Endpoint hostServer,
        BotConnection::Endpoint guestServer, boost::asio::ip::address source,
        const CityChoices& choices, const Scenario& scenario, Tally& tally, RunCounts& counts,
        unsigned seed);

  void start();  // the first bot connects and creates the room
  void play();   // the wars begin, once every room is seated
  bool seated() const { return seated_; }
  // Closes both connections; what the server still owes counts as lost.
  void stop();
  bool ended() const;

 private:
  struct Bot {
    Bot(boost::asio::io_context& io, BotConnection::Endpoint server,
        boost::asio::ip::address source)
        : link(std::make_unique<BotConnection>(io, server, source)), timer(io) {}
    std::unique_ptr<BotConnection> link;
    boost::asio::steady_timer timer;
    std::array<int, std::variant_size_v<protocol::ServerMessage>> expected{};
    std::optional<protocol::PlanBody> sent;  // this round's plan
    std::optional<protocol::Reveal> reveal;  // this round's reveal
    Clock::time_point revealAt;
    std::optional<protocol::Reply> answer;
    std::optional<protocol::Decision> decision;
    std::vector<protocol::CityRef> hit;  // own cities hit in this war
  };

  // A third connection that watches the room: what it was told, as a running hash.
  struct Watcher {
    std::unique_ptr<BotConnection> link;
    bool told = false;  // the watching message came
    size_t hash = 0;
    long messages = 0;
  };

  template <class Message>
  void expect(int bot);
  void watch(Watcher& watcher);
  void watched(Watcher& watcher, std::string_view text);
  void send(int bot, const protocol::ClientMessage& message);
  void receive(int bot, std::string_view text);
  void failed(int bot, const std::string& what);
  void checkSeated();

  void onSeated(int bot, const protocol::Seated& seated);
  void onPresence(int bot, const protocol::Presence& presence);
  void onRoundStep(int bot, int war, int round, const char* what);
  void onReveal(int bot, const protocol::Reveal& reveal);
  void onDecision(int bot, const protocol::Decision& decision);

  void beginRound();
  void sendPlan(int bot);
  void afterReveal();
  void sendAnswer(int bot, protocol::Reply reply);
  void later(int bot, std::chrono::milliseconds min, std::chrono::milliseconds max,
             void (Match::*step)(int));
  void answerYes(int bot) { sendAnswer(bot, protocol::Reply::yes); }
  void answerEnd(int bot) { sendAnswer(bot, protocol::Reply::end); }
  void finish();
  void giveUp();

  const CityChoices& choices_;
  const Scenario& scenario_;
  Tally& tally_;
  RunCounts& counts_;
  std::mt19937 random_;
  std::array<Bot, 2> bots_;
  std::vector<Watcher> watchers_;
  size_t seatsHash_ = 0;  // of the reveals and decisions as the host bot got them
  long seatsMessages_ = 0;
  std::string room_;
  int war_ = 1;
  int round_ = 1;
  int ender_ = 0;  // the bot that ends the last war
  Clock::time_point secondPlanAt_;
  bool seated_ = false;
  bool done_ = false;
};
