#pragma once
// One player's WebSocket connection: text frames in to the hall, the hall's messages
// out in order; limits on frame size, message rate, time to take a seat and send queue.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <string>

#include "server/address_limit.h"
#include "server/flood_guard.h"
#include "server/hall.h"
#include "server/metrics.h"

class WebSocketSession : public Client, public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(boost::beast::tcp_stream&& stream, Hall& hall,
                   std::unique_ptr<AddressLimit::Ticket> ticket);
  ~WebSocketSession() override;

  // Answers the upgrade request that the HTTP session has read.
  void start(boost::beast::http::request<boost::beast::http::empty_body> request);

  void send(const std::string& text) override;
  void close() override;

 private:
  void read();
  void onRead(boost::beast::error_code error);
  void handle(std::string_view text);
  void writeNext();
  void endAfterError(protocol::ErrorCode code, const std::string& message);
  void drop();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  Hall& hall_;
  std::unique_ptr<AddressLimit::Ticket> ticket_;
  CountedConnection counted_{"websocket"};
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  boost::asio::steady_timer seatTimer_;
  FloodGuard flood_;
  bool open_ = false, writing_ = false, closing_ = false, closed_ = false;
};
