#pragma once
// A new connection's HTTP requests: the upgrade to the WebSocket on /ws, the health
// check on /healthz, the counts on /metrics, and the page's files when the server has a
// folder for them.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>
#include <memory>
#include <optional>

#include "server/address_limit.h"
#include "server/hall.h"
#include "server/metrics.h"

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // The ticket is the connection's place in its address's share.
  HttpSession(boost::asio::ip::tcp::socket&& socket, Hall& hall,
              const std::optional<std::filesystem::path>& webRoot,
              std::unique_ptr<AddressLimit::Ticket> ticket);
  void run();

 private:
  void read();
  void onRead(boost::beast::error_code error);
  void answer(boost::beast::http::message_generator response, bool keepAlive);
  // 200 "ok" when every part the server needs answers, else 503 with their problems.
  void answerHealth(unsigned version, bool keepAlive, bool head);

  boost::beast::tcp_stream stream_;
  Hall& hall_;
  const std::optional<std::filesystem::path>& webRoot_;
  std::unique_ptr<AddressLimit::Ticket> ticket_;
  CountedConnection counted_{"http"};
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
};
