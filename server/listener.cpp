#include "server/listener.h"

#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "server/http_session.h"
#include "server/log.h"

namespace net = boost::asio;
using net::ip::tcp;

Listener::Listener(net::io_context& io, const tcp::endpoint& endpoint, Hall& hall,
                   std::optional<std::filesystem::path> webRoot,
                   std::optional<std::string> settings, AddressLimit& limit)
    : acceptor_(io),
      hall_(hall),
      webRoot_(std::move(webRoot)),
      settings_(std::move(settings)),
      limit_(limit) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
}

void Listener::start() {
  accept();
}

void Listener::accept() {
  acceptor_.async_accept([this](boost::system::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted) return;
    if (error) {
      // Out of descriptors: wait a little instead of spinning on the same failure.
      logLine(LogLevel::error, "accept: " + error.message());
      auto pause = std::make_shared<net::steady_timer>(acceptor_.get_executor(),
                                                       std::chrono::milliseconds(100));
      pause->async_wait([this, pause](boost::system::error_code) { accept(); });
      return;
    }
    boost::system::error_code ignored;
    const std::string address = socket.remote_endpoint(ignored).address().to_string();
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<HttpSession>(std::move(socket), hall_, webRoot_, settings_,
                                  limit_.admit(address))
        ->run();
    accept();
  });
}
