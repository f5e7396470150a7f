#pragma once
// One bot's WebSocket connection to the server, asynchronous on its thread's io_context:
// connect and handshake, every text frame handed on as it arrives, frames sent in order.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class BotConnection {
 public:
  using Endpoint = boost::asio::ip::tcp::endpoint;

  // With a `source` address the connection is made from it (a port chosen at connect, so
  // that one address serves connections to many servers); unspecified, the system's choice.
  BotConnection(boost::asio::io_context& io, Endpoint server, boost::asio::ip::address source);

  // Connects; `opened` runs once the handshake is done.
  void open(std::function<void()> opened);
  void send(std::string text);
  // A WebSocket close; the failure handler is not told of it.
  void close();
  bool isOpen() const { return open_; }
  // No operation of the connection is under way (after close: it has ended).
  bool idle() const { return pending_ == 0; }

  std::function<void(std::string_view)> onMessage;
  // The connection could not be made or was lost: what went wrong.
  std::function<void(const std::string&)> onFailure;

 private:
  void read();
  void writeNext();
  void closeNow();
  void fail(const char* what, const boost::system::error_code& error);

  Endpoint server_;
  boost::asio::ip::address source_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::beast::flat_buffer incoming_;
  std::deque<std::string> outgoing_;
  bool open_ = false;
  bool closing_ = false;
  bool writing_ = false;
  int pending_ = 0;
};
