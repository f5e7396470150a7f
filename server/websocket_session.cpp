/*
 * Runs one WebSocket connection as a chain of asynchronous steps: after the handshake, one read at
 * a time passes text to the hall, and outgoing messages join a queue written one by one. The
 * handshake, read, write and close handlers hold shared pointers, so a shared_ptr must own the
 * session before start() is called. Two ways lead out: close() sends what is queued and then a
 * close frame, while drop() discards the queue and shuts the socket at once.
 */
#include "server/websocket_session.h"

#include <chrono>

#include "protocol/messages.h"
#include "server/log.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Frames a little over the protocol's limit are read and answered with too_big; larger
// ones Beast refuses itself by closing with the code "message too big".
constexpr std::size_t readLimit = 64 * 1024;
// The message being written still counts, as it leaves the queue only once sent: with 256 held,
// the next send() drops the connection.
constexpr std::size_t queueLimit = 256;
constexpr auto seatDeadline = std::chrono::seconds(60);

}  // namespace

WebSocketSession::WebSocketSession(beast::tcp_stream&& stream, Hall& hall,
                                   std::unique_ptr<AddressLimit::Ticket> ticket)
    : ws_(std::move(stream)),
      hall_(hall),
      ticket_(std::move(ticket)),
      seatTimer_(ws_.get_executor()) {
  beast::error_code ignored;
  address = beast::get_lowest_layer(ws_).socket().remote_endpoint(ignored).address().to_string();
}

WebSocketSession::~WebSocketSession() {
  hall_.leave(*this);
}

void WebSocketSession::start(beast::http::request<beast::http::empty_body> request) {
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeout =
      websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeout.handshake_timeout = std::chrono::seconds(10);
  timeout.idle_timeout = std::chrono::seconds(60);
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.read_message_max(readLimit);
  ws_.write_buffer_bytes(512);
  ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(beast::http::field::server, "skarnfeld-server");
  }));
  seatTimer_.expires_after(seatDeadline);
  // The weak pointer keeps this wait from prolonging a finished session's life. When drop()
  // cancels the timer, the handler gets an error and returns.
  seatTimer_.async_wait([weak = weak_from_this()](beast::error_code error) {
    auto self = weak.lock();
    if (error || !self || !self->room.empty()) return;
    serverMetrics().limitHit("seat_deadline");
    self->endAfterError(protocol::ErrorCode::outOfTurn,
                        "No room was created, joined, resumed or watched within a minute.");
  });
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
    if (error) return self->drop();
    serverMetrics().connection("opened");
    self->open_ = true;
    self->writeNext();
    self->read();
  });
}

void WebSocketSession::read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->onRead(error);
  });
}

void WebSocketSession::onRead(beast::error_code error) {
  if (error) {
    if (error != websocket::error::closed && !closing_) {
      serverMetrics().connection("lost: " + error.message());
    }
    return drop();
  }
  // close() may have run while this read was pending; its message is then discarded and no new
  // read starts.
  if (closing_) return;
  const std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  if (buffer_.capacity() > 16 * 1024) buffer_.shrink_to_fit();
  if (!flood_.allow(std::chrono::steady_clock::now())) {
    serverMetrics().limitHit("flood");
    return endAfterError(protocol::ErrorCode::flood,
                         "More than 50 messages in 10 seconds; the connection is closed.");
  }
  if (text.size() > protocol::maxMessageBytes) {
    serverMetrics().limitHit("message_size");
    return endAfterError(protocol::ErrorCode::tooBig,
                         "A message may be at most 8192 bytes long; the connection is closed.");
  }
  if (!ws_.got_text()) {
    send(errorText(protocol::ErrorCode::badJson, "Messages are JSON in text frames."));
  } else {
    try {
      hall_.receive(*this, text);
    } catch (const std::exception& failure) {
      // A fault in handling one message ends that connection, never the server.
      logLine(LogLevel::error, "a message from " + address + (seat ? " in room " + room : "") +
                                   " failed: " + failure.what() + "; its connection is closed");
      return endAfterError(protocol::ErrorCode::busy,
                           "The server failed on this message; the connection is closed.");
    }
  }
  // The next read starts only after the hall has handled this message, which keeps messages in
  // order.
  if (!closing_) read();
}

void WebSocketSession::send(const std::string& text) {
  if (closing_ || closed_) return;
  if (queue_.size() >= queueLimit) {  // the peer does not read what it is sent
    serverMetrics().limitHit("send_queue");
    return drop();
  }
  queue_.push_back(text);
  writeNext();
}

void WebSocketSession::close() {
  if (closing_ || closed_) return;
  closing_ = true;
  // The hall is left before the queue is flushed. drop() and the destructor call leave() again, so
  // it must accept a client already gone.
  hall_.leave(*this);
  writeNext();
}

// The order matters: after close(), send() ignores new text.
void WebSocketSession::endAfterError(protocol::ErrorCode code, const std::string& message) {
  send(errorText(code, message));
  close();
}

void WebSocketSession::writeNext() {
  if (!open_ || writing_ || closed_) return;
  if (queue_.empty()) {
    // An empty queue ends the connection only once closing_ is set, so a final error text goes out
    // ahead of the close frame.
    if (!closing_) return;
    closed_ = true;
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code) { self->drop(); });
    return;
  }
  writing_ = true;
  ws_.text(true);
  // The buffer points at the front string without copying it, so the pop waits for the handler;
  // push_back on a deque leaves that string in place.
  ws_.async_write(boost::asio::buffer(queue_.front()),
                  [self = shared_from_this()](beast::error_code error, std::size_t) {
                    self->writing_ = false;
                    if (error) return self->drop();
                    self->queue_.pop_front();
                    self->writeNext();
                  });
}

// Closing the socket makes pending operations finish with errors, and their handlers may call
// drop() again, so its steps must bear repeating.
void WebSocketSession::drop() {
  closed_ = true;
  queue_.clear();
  seatTimer_.cancel();
  hall_.leave(*this);
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}
