#include "server/redis_link.h"

#include <hiredis/hiredis.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <sstream>
#include <stdexcept>

#include "server/log.h"
#include "server/metrics.h"

namespace net = boost::asio;

namespace {

// Commands waiting for their replies; past this they fail at once.
constexpr size_t queueLimit = 100000;
// A command with no reply by then counts as lost, and with it the link.
constexpr auto replyDeadline = std::chrono::seconds(2);
constexpr auto watchEvery = std::chrono::milliseconds(250);
// The wait before connecting again doubles after each failed attempt, up to the last.
constexpr auto firstRetry = std::chrono::milliseconds(250);
constexpr auto lastRetry = std::chrono::milliseconds(8000);

// A confirmation of SUBSCRIBE is an array of three as well, so the first word tells a message from
// it.
bool isMessage(const redisReply* reply) {
  return reply->type == REDIS_REPLY_ARRAY && reply->elements == 3 &&
         reply->element[0]->type == REDIS_REPLY_STRING &&
         std::string_view(reply->element[0]->str, reply->element[0]->len) == "message";
}

// The command in the RESP form, as hiredis writes it.
std::string formatted(const std::vector<std::string>& words) {
  // The lengths go with the pointers, so a word may hold blanks, line ends or zero bytes. {"GET",
  // "a"} becomes *2, $3, GET, $1, a, each ended by CR LF.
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
      watchdog_(io),
      reader_(redisReaderCreate()),
      incoming_(64 * 1024),
      retryAfter_(firstRetry),
      alive_(std::make_shared<bool>(true)) {
  if (!reader_) throw std::bad_alloc();
}

// Pending handlers still run after the link is gone, with an aborted operation; their copy of the
// flag outlives it and turns them back before they use this.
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
  watch();
}

void RedisLink::watch() {
  watchdog_.expires_after(watchEvery);
  watchdog_.async_wait([this, alive = alive_](const boost::system::error_code& error) {
    if (error || !*alive) return;
    if (up_ && !waiting_.empty() && waiting_.front().deadline <= std::chrono::steady_clock::now()) {
      lose("no reply within " + std::to_string(replyDeadline.count()) + " s");
    }
    watch();
  });
}

void RedisLink::connect() {
  socket_.async_connect(server_, [this, alive = alive_](const boost::system::error_code& error) {
    if (!*alive) return;
    if (error) return lose("cannot connect: " + error.message());
    if (!channels_.empty()) queued_ = subscription();  // a subscribing link sends nothing else
    std::ostringstream line;
    line << "Redis at " << server_ << ": connected again";
    logLine(LogLevel::info, line.str());
    retryAfter_ = firstRetry;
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
  if (!up_ || waiting_.size() >= queueLimit) return fail(std::move(done));
  queued_ += formatted(words);
  const auto now = std::chrono::steady_clock::now();
  waiting_.push_back({std::move(done), now, now + replyDeadline});
  write();
}

void RedisLink::fail(Done done) {
  // Later, so that a caller never hears of its command's end before the call returns.
  if (done) net::post(socket_.get_executor(), [done = std::move(done)] { done(nullptr); });
}

void RedisLink::subscribe(std::vector<std::string> channels, Message onMessage) {
  channels_ = std::move(channels);
  onMessage_ = std::move(onMessage);
}

void RedisLink::write() {
  if (!up_ || !writing_.empty() || queued_.empty()) return;
  writing_.swap(queued_);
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
        // handle() can lose the link, which replaces reader_; up_ is then false and the loop ends.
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
  Done done = std::move(waiting_.front().done);
  serverMetrics().redisRoundTrip(std::chrono::steady_clock::now() - waiting_.front().sent);
  waiting_.pop_front();
  if (done) done(reply);
}

void RedisLink::lose(const std::string& why) {
  if (retrying_) return;  // the same loss, told by another handler
  std::ostringstream line;
  line << "Redis at " << server_ << ": " << why << "; connecting again in " << retryAfter_.count()
       << " ms";
  // The first failure is an error; the attempts after it, at longer and longer waits, are
  // each told too.
  logLine(saidLost_ ? LogLevel::warning : LogLevel::error, line.str());
  saidLost_ = true;
  const bool wasUp = up_;
  up_ = false;
  boost::system::error_code ignored;
  socket_.close(ignored);
  redisReaderFree(reader_);
  reader_ = redisReaderCreate();
  if (!reader_) throw std::bad_alloc();
  // What was sent may or may not have been done, what was queued was not: every callback
  // hears of the loss.
  std::deque<Waiting> lost;
  lost.swap(waiting_);
  queued_.clear();
  for (Waiting& waiting : lost) {
    if (waiting.done) waiting.done(nullptr);
  }
  if (wasUp && onLost) onLost();
  retrying_ = true;
  retry_.expires_after(retryAfter_);
  retryAfter_ = std::min<std::chrono::milliseconds>(retryAfter_ * 2, lastRetry);
  retry_.async_wait([this, alive = alive_](const boost::system::error_code& error) {
    if (error || !*alive) return;
    retrying_ = false;
    connect();
  });
}
