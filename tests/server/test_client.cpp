/*
 * Plays one WebSocket peer on a single thread: sends block, while a read is asynchronous and
 * advances only while receiveText runs the io_context. The typed calls all go through receiveText,
 * which appends each text it returns to frames. A failed send or read sets closed_ for good, and
 * later reads then return nothing at once.
 */
#include "tests/server/test_client.h"

#include <gtest/gtest.h>

namespace beast = boost::beast;
namespace net = boost::asio;

TestClient::TestClient(unsigned short port, const std::string& from) : ws_(io_) {
  net::ip::tcp::socket& socket = beast::get_lowest_layer(ws_).socket();
  socket.open(net::ip::tcp::v4());
  // Binding before connecting fixes the source address the server sees; port 0 lets the system
  // pick a free one.
  socket.bind(net::ip::tcp::endpoint(net::ip::make_address(from), 0));
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
  beast::get_lowest_layer(ws_).connect(
      net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  ws_.handshake("127.0.0.1:" + std::to_string(port), "/ws");
  beast::get_lowest_layer(ws_).expires_never();
  ws_.text(true);
}

void TestClient::sendText(const std::string& text) {
  beast::error_code error;
  ws_.write(net::buffer(text), error);
  if (error) closed_ = true;
}

std::optional<std::string> TestClient::receiveText(std::chrono::milliseconds wait) {
  if (closed_) return std::nullopt;
  // A read that outlasts its wait stays pending, and the next call resumes waiting for it, since a
  // stream allows one read at a time.
  if (!reading_) {
    reading_ = true;
    done_ = false;
    ws_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
      done_ = true;
      error_ = error;
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // A context that ran out of work counts as stopped and would run no handler until restarted.
  io_.restart();
  while (!done_ && std::chrono::steady_clock::now() < deadline) {
    io_.run_one_until(deadline);
    io_.restart();
  }
  if (!done_) return std::nullopt;
  reading_ = false;
  if (error_) {
    closed_ = true;
    return std::nullopt;
  }
  std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  frames.push_back(text);
  return text;
}

protocol::ServerMessage TestClient::receive() {
  std::optional<std::string> text = receiveText();
  if (!text) {
    fail("no message came");
    // The failure is recorded without ending the test, so the caller still needs a value.
    return protocol::Error{};
  }
  protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(*text);
  if (!decoded.message) fail("cannot read " + *text + ": " + decoded.error.message);
  return decoded.message ? *decoded.message : protocol::Error{};
}

protocol::ErrorCode TestClient::expectError() {
  return expect<protocol::Error>().code;
}

bool TestClient::closedByServer(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!closed_ && std::chrono::steady_clock::now() < deadline) {
    receiveText(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
  }
  return closed_;
}

void TestClient::fail(const std::string& why) {
  ADD_FAILURE() << why;
}
