#pragma once
// What joins a server to the others through Redis while its io_context runs: a link for
// commands (saves, lookups, the messages it relays), a link that listens on its channels,
// and a beat every 2 seconds. Made after the io_context, which it runs until the
// instance's rooms have come from Redis, and gone before it; meanwhile it is attached to
// the store and the hall, which outlive it.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/redis_link.h"
#include "server/redis_store.h"
#include "server/shared_hall.h"

class RedisEngine {
 public:
  RedisEngine(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& redis,
              RedisStore& store, SharedHall& hall);
  ~RedisEngine();
  RedisEngine(const RedisEngine&) = delete;
  RedisEngine& operator=(const RedisEngine&) = delete;

 private:
  void beat();

  RedisStore& store_;
  SharedHall& hall_;
  RedisLink commands_, subscriber_;
  boost::asio::steady_timer beat_;
};
