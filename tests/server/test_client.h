#pragma once
// A player's connection for the server tests: Boost.Beast's WebSocket client, every read
// with a deadline, and the frames kept exactly as they came over the wire.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "protocol/codec.h"

class TestClient {
 public:
  // Connects from the address `from` (of the loopback range) and completes the handshake
  // on /ws; throws on a refusal.
  explicit TestClient(unsigned short port, const std::string& from = "127.0.0.1");

  void sendText(const std::string& text);
  void send(const protocol::ClientMessage& message) { sendText(protocol::encode(message)); }

  // The next frame as it came, or nothing when none comes in time or the connection ends.
  std::optional<std::string> receiveText(std::chrono::milliseconds wait = std::chrono::seconds(30));
  // The next message, decoded; fails the test when none comes or it cannot be read.
  protocol::ServerMessage receive();
  // The next message, which must be a Message.
  template <class Message>
  Message expect() {
    protocol::ServerMessage message = receive();
    if (const Message* wanted = std::get_if<Message>(&message)) return *wanted;
    fail("unexpected message: " + protocol::encode(message));
    return {};
  }
  // The error's code, when the next message is an error.
  protocol::ErrorCode expectError();

  // Whether the server has closed the connection within the wait (frames before the
  // close are kept in `frames`).
  bool closedByServer(std::chrono::milliseconds wait = std::chrono::seconds(30));

  std::vector<std::string> frames;  // every frame received, as text

 private:
  static void fail(const std::string& why);

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  bool reading_ = false, done_ = false, closed_ = false;
  boost::beast::error_code error_;
};
