/*
 * Drives one client WebSocket through a chain of asynchronous steps: connect, handshake, then a
 * read loop and a write queue side by side, each next step started from the handler of the one
 * before. pending_ goes up before each operation and down first thing in its handler, so idle()
 * also tells that no handler using this object is still to run. closing_ marks both a requested
 * close and a reported failure.
 */
#include "bench/bots/bot_connection.h"

#include <netinet/in.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

namespace beast = boost::beast;
namespace websocket = beast::websocket;

BotConnection::BotConnection(boost::asio::io_context& io, Endpoint server,
                             boost::asio::ip::address source)
    : server_(server), source_(source), socket_(io) {}

void BotConnection::open(std::function<void()> opened) {
  // Binding needs an open socket, so it is opened here by hand; without a source async_connect
  // opens it itself.
  if (!source_.is_unspecified()) {
    boost::system::error_code error;
    auto& socket = beast::get_lowest_layer(socket_).socket();
    socket.open(server_.protocol(), error);
    if (!error) {
      // The port is left to connect, which may reuse it towards another server.
      const int yes = 1;
      setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &yes, sizeof yes);
      socket.bind(Endpoint(source_, 0), error);
    }
    if (error) return fail("bind", error);
  }
  beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(30));
  ++pending_;
  beast::get_lowest_layer(socket_).async_connect(
      server_, [this, opened](const boost::system::error_code& error) {
        --pending_;
        if (error) return fail("connect", error);
        // The 30 seconds covered the connect alone; from here the WebSocket stream's own timeouts
        // take over, and the two should not run together.
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        socket_.read_message_max(64 * 1024);
        ++pending_;
        socket_.async_handshake(server_.address().to_string(), "/ws",
                                [this, opened](const boost::system::error_code& error) {
                                  --pending_;
                                  if (error) return fail("handshake", error);
                                  // Set before opened() so that a send from it is written at once;
                                  // the writeNext() after it takes up what was queued before the
                                  // handshake.
                                  open_ = true;
                                  read();
                                  opened();
                                  writeNext();
                                });
      });
}

void BotConnection::send(std::string text) {
  outgoing_.push_back(std::move(text));
  if (open_) writeNext();
}

void BotConnection::writeNext() {
  if (writing_) return;
  // A close asked for during a write is carried out here, when that write's handler comes back;
  // texts still queued are dropped.
  if (closing_) return closeNow();
  if (outgoing_.empty()) return;
  writing_ = true;
  socket_.text(true);
  ++pending_;
  // The buffer only points into the front string, so it stays queued until the write ends;
  // push_back on a deque leaves it in place.
  socket_.async_write(boost::asio::buffer(outgoing_.front()),
                      [this](const boost::system::error_code& error, size_t) {
                        --pending_;
                        writing_ = false;
                        if (error) return fail("write", error);
                        outgoing_.pop_front();
                        writeNext();
                      });
}

void BotConnection::read() {
  ++pending_;
  socket_.async_read(incoming_, [this](const boost::system::error_code& error, size_t) {
    --pending_;
    if (error) return fail("read", error);
    const std::string text = beast::buffers_to_string(incoming_.data());
    incoming_.consume(incoming_.size());
    if (onMessage) onMessage(text);
    read();
  });
}

void BotConnection::close() {
  if (closing_) return;
  closing_ = true;
  if (!writing_) closeNow();
}

// Once no write is under way: a WebSocket may carry one write or close at a time.
void BotConnection::closeNow() {
  // Closing the socket ends a connect or handshake under way with an error, which fail() keeps
  // quiet because closing_ is set.
  if (!open_) {
    boost::system::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
    return;
  }
  open_ = false;
  ++pending_;
  socket_.async_close(websocket::close_code::normal,
                      [this](const boost::system::error_code&) { --pending_; });
}

void BotConnection::fail(const char* what, const boost::system::error_code& error) {
  open_ = false;
  if (closing_) return;
  closing_ = true;
  if (onFailure) onFailure(std::string(what) + ": " + error.message());
}
