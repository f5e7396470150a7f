#include "server/redis_engine.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <optional>
#include <stdexcept>

#include "server/health.h"

RedisEngine::RedisEngine(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& redis,
                         RedisStore& store, SharedHall& hall)
    : store_(store), hall_(hall), commands_(io, redis), subscriber_(io, redis), beat_(io) {
  store_.attach(&commands_);
  hall_.attach(commands_, subscriber_);
  // Whatever went between the instances while a link was down may be lost: this instance
  // lets go of every relay, and once back tells the others to do the same.
  commands_.onLost = subscriber_.onLost = [this] { hall_.forgetAll(); };
  commands_.onReconnected = subscriber_.onReconnected = [this] { hall_.announce(); };
  commands_.start();
  subscriber_.start();
  // The rooms before the first player: the io_context runs here until they have come.
  std::optional<bool> loaded;
  hall_.start([&loaded](bool answered) { loaded = answered; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!loaded && std::chrono::steady_clock::now() < deadline) {
    io.run_one_until(deadline);
  }
  if (!loaded.value_or(false)) {
    hall_.detach();
    store_.attach(nullptr);
    throw std::runtime_error("Redis did not give this instance's rooms");
  }
  // Ready only while Redis answers a PING on the commands' link.
  serverHealth().add("redis", [this](const Health::Answer& answer) {
    commands_.command({"PING"}, [answer](const redisReply* reply) {
      if (!reply) return answer("no answer from Redis");
      if (reply->type == REDIS_REPLY_ERROR) return answer(std::string(reply->str, reply->len));
      answer(std::nullopt);
    });
  });
  beat();
}

RedisEngine::~RedisEngine() {
  serverHealth().remove("redis");
  hall_.detach();
  store_.attach(nullptr);
}

void RedisEngine::beat() {
  beat_.expires_after(std::chrono::seconds(2));
  beat_.async_wait([this](const boost::system::error_code& error) {
    if (error) return;
    hall_.beat();
    beat();
  });
}
