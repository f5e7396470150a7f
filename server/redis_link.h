#pragma once
// A connection to Redis on the server's io_context thread: commands go out pipelined and
// each reply comes back to its command's callback, in order; a subscribing link hands on
// the messages of its channels instead. hiredis formats the commands and reads the
// replies (RESP); the socket is Boost.Asio's, so nothing blocks and no thread is added.
// Every command has an answer within a deadline: its reply, or nullptr when the link is
// down, is lost or Redis does not reply in time. After a loss the link connects again by
// itself, waiting longer after each failed attempt. Each reply's round trip goes to the
// server's metrics.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisReader;
struct redisReply;

class RedisLink {
 public:
  // The reply, or nullptr when none came within the deadline.
  using Done = std::function<void(const redisReply*)>;
  using Message = std::function<void(std::string_view channel, std::string_view payload)>;

  RedisLink(boost::asio::io_context& io, boost::asio::ip::tcp::endpoint server);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  // Connects (and subscribes) at once; throws std::runtime_error when it cannot.
  void start();
  // Sent at once when connected; while the link is down it fails at once.
  void command(const std::vector<std::string>& words, Done done = {});
  // Makes this a subscribing link: the channels are taken again after every reconnect.
  void subscribe(std::vector<std::string> channels, Message onMessage);

  // Each time the link is lost, and each time it is up again after a loss.
  std::function<void()> onLost;
  std::function<void()> onReconnected;

 private:
  void connect();
  void up();
  std::string subscription() const;
  void read();
  void write();
  void lose(const std::string& why);
  void handle(redisReply* reply);
  void fail(Done done);
  void watch();
  struct Waiting {
    Done done;
    std::chrono::steady_clock::time_point sent, deadline;
  };

  boost::asio::ip::tcp::endpoint server_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer retry_, watchdog_;
  redisReader* reader_;
  std::vector<char> incoming_;
  std::string queued_, writing_;  // formatted commands not yet written, and being written
  std::deque<Waiting> waiting_;   // a callback for each command sent or queued, in order
  std::chrono::milliseconds retryAfter_;
  std::vector<std::string> channels_;
  Message onMessage_;
  bool up_ = false, saidLost_ = false, retrying_ = false;
  std::shared_ptr<bool> alive_;  // handlers of a destroyed link do nothing
};
