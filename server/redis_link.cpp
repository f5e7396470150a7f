#include "server/redis_link.h"

#include <hiredis/hiredis.h>

#include <boost/asio/write.hpp>
#include <sstream>
#include <stdexcept>

#include "server/log.h"

namespace net = boost::asio;

namespace {

// Commands kept while Redis cannot be reached; past this they fail at once.
constexpr size_t queueLimit = 100000;
constexpr auto retryAfter = std::chrono::milliseconds(500);

bool isMessage(const redisReply* reply) {
  return reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 &&
         reply->element[0]->type == REDIS_REPLY_STRING &&
         std::string_view(reply->element[0]->str, reply->element[0]->len) == "message";
}

// The command in the RESP form, as hiredis writes it.
std::string formatted(const std::vector<std::string>& words) {
  std::vector<const char*> starts;
  std::vector<size_t> lengths;
  for (const std::string& word : words) {
    starts.push_back(word.data());
    lengths.push_back(word.size());
  }
  char* command = nullptr;
  const int length = redisFormatCommandArgv(&command, static_cast<int>(words.size()), starts.data(),
                                            lengths.data());
  if (length < 0) throw std::bad_alloc();
  std::string text(command, static_cast<size_t>(length));
  redisFreeCommand(command);
  return text;
}

}  // namespace

RedisLink::RedisLink(net::io_context& io, net::ip::tcp::endpoint server)
    : server_(server),
      socket_(io),
      retry_(io),
      reader_(redisReaderCreate()),
      incoming_(64 * 1024),
      alive_(std::make_shared<bool>(true)) {
  if (!reader_) throw std::bad_alloc();
}

RedisLink::~RedisLink() {
  *alive_ = false;
  redisReaderFree(reader_);
}

void RedisLink::start() {
  // At start-up the link is made at once, so that a server that says it is listening
  // relays from its first connection on; a failure here ends the start.
  try {
    socket_.connect(server_);
    if (!channels_.empty()) {
      net::write(socket_, net::buffer(subscription()));
      for (size_t confirmed = 0; confirmed < channels_.size();) {
        const size_t length = socket_.read_some(net::buffer(incoming_));
        if (redisReaderFeed(reader_, incoming_.data(), length) != REDIS_OK) break;
        void* reply = nullptr;
        while (redisReaderGetReply(reader_, &reply) == REDIS_OK && reply) {
          if (isMessage(static_cast<redisReply*>(reply))) {
            handle(static_cast<redisReply*>(reply));
          } else {
            ++confirmed;
          }
          freeReplyObject(reply);
          reply = nullptr;
        }
        if (reader_->err) throw std::runtime_error("an unreadable reply to SUBSCRIBE");
      }
    }
  } catch (const std::exception& failure) {
    throw std::runtime_error("cannot reach Redis at " + server_.address().to_string() + ":" +
                             std::to_string(server_.port()) + ": " + failure.what());
  }
  up();
}

void RedisLink::connect() {
  socket_.async_connect(server_, [this, alive = alive_](const boost::system::error_code& error) {
    if (!*alive) return;
    if (error) return lose("cannot connect: " + error.message());
    if (!channels_.empty()) queued_ = subscription();  // a subscribing link sends nothing else
    up();
    if (onReconnected) onReconnected();
  });
}

void RedisLink::up() {
  boost::system::error_code ignored;
  socket_.set_option(net::ip::tcp::no_delay(true), ignored);
  up_ = true;
  saidLost_ = false;
  read();
  write();
}

std::string RedisLink::subscription() const {
  std::vector<std::string> words{"SUBSCRIBE"};
  words.insert(words.end(), channels_.begin(), channels_.end());
  return formatted(words);
}

void RedisLink::command(const std::vector<std::string>& words, Done done) {
  if (waiting_.size() >= queueLimit) {
    if (done) done(nullptr);
    return;
  }
  queue(words);
  waiting_.push_back(std::move(done));
  if (up_) write();
}

void RedisLink::subscribe(std::vector<std::string> channels, Message onMessage) {
  channels_ = std::move(channels);
  onMessage_ = std::move(onMessage);
}

void RedisLink::queue(const std::vector<std::string>& words) {
  queued_ += formatted(words);
  ++queuedCount_;
}

void RedisLink::write() {
  if (!up_ || !writing_.empty() || queued_.empty()) return;
  writing_.swap(queued_);
  queuedCount_ = 0;
  net::async_write(socket_, net::buffer(writing_),
                   [this, alive = alive_](const boost::system::error_code& error, size_t) {
                     if (!*alive) return;
                     writing_.clear();
                     if (error) return lose("cannot write: " + error.message());
                     write();
                   });
}

void RedisLink::read() {
  socket_.async_read_some(
      net::buffer(incoming_),
      [this, alive = alive_](const boost::system::error_code& error, size_t length) {
        if (!*alive) return;
        if (error) return lose(error == net::error::eof ? "closed" : error.message());
        if (redisReaderFeed(reader_, incoming_.data(), length) != REDIS_OK) {
          return lose("unreadable reply");
        }
        void* reply = nullptr;
        while (up_ && redisReaderGetReply(reader_, &reply) == REDIS_OK && reply) {
          handle(static_cast<redisReply*>(reply));
          freeReplyObject(reply);
          reply = nullptr;
        }
        if (up_ && reader_->err) return lose("unreadable reply");
        if (up_) read();
      });
}

void RedisLink::handle(redisReply* reply) {
  if (onMessage_) {
    if (isMessage(reply)) {
      const redisReply* channel = reply->element[1];
      const redisReply* payload = reply->element[2];
      onMessage_({channel->str, channel->len}, {payload->str, payload->len});
    }
    return;  // the confirmations of SUBSCRIBE
  }
  if (waiting_.empty()) return lose("a reply to no command");
  Done done = std::move(waiting_.front());
  waiting_.pop_front();
  if (done) done(reply);
}

void RedisLink::lose(const std::string& why) {
  if (retrying_) return;  // the same loss, told by another handler
  if (!saidLost_) {
    std::ostringstream line;
    line << "Redis at " << server_ << ": " << why;
    logLine(LogLevel::error, line.str());
  }
  saidLost_ = true;
  const bool wasUp = up_;
  up_ = false;
  boost::system::error_code ignored;
  socket_.close(ignored);
  redisReaderFree(reader_);
  reader_ = redisReaderCreate();
  if (!reader_) throw std::bad_alloc();
  // What was on the wire may or may not have been done: its callbacks hear of the loss.
  // What was still queued goes out after the reconnect.
  const size_t sent = waiting_.size() - std::min(waiting_.size(), queuedCount_);
  std::deque<Done> lost(waiting_.begin(), waiting_.begin() + static_cast<long>(sent));
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(sent));
  if (!channels_.empty()) queued_.clear();  // the SUBSCRIBE is sent anew on connecting
  for (Done& done : lost) {
    if (done) done(nullptr);
  }
  if (wasUp && onLost) onLost();
  retrying_ = true;
  retry_.expires_after(retryAfter);
  retry_.async_wait([this, alive = alive_](const boost::system::error_code& error) {
    if (error || !*alive) return;
    retrying_ = false;
    connect();
  });
}
