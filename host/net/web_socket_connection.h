#pragma once
// The WebSocket client's connection on its network thread (header-only): the attempts,
// the reads, the writes and the backoff, the same over TCP (ws://) and over TLS (wss://,
// web_socket_tls.h). Everything here runs on the network thread, handlers one after the
// other.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/common/link_session.h"
#include "host/net/server_address.h"
#include "host/net/web_socket_event.h"
#include "protocol/messages.h"

// What the client drives: connect once, write frames, stop.
class NetworkConnection {
 public:
  virtual ~NetworkConnection() = default;
  virtual void connect() = 0;
  virtual void write(std::string frame) = 0;
  virtual void stop() = 0;

  boost::asio::io_context io;
};

template <class Socket>
class BeastConnection : public NetworkConnection {
 public:
  BeastConnection(WebSocketEvents push, ServerAddress address)
      : push(std::move(push)), address(std::move(address)) {}

  void connect() override {
    if (stopping) return;
    const int mine = ++attempt;
    emplaceSocket();
    buffer.clear();
    socket->read_message_max(protocol::maxMessageBytes);
    resolver.async_resolve(address.host, address.port,
                           [this, mine](error_code error, tcp::resolver::results_type found) {
                             if (mine != attempt) return;
                             if (error) return lost(mine);
                             lowest().expires_after(connectTimeout);
                             lowest().async_connect(
                                 found, [this, mine](error_code error, const tcp::endpoint&) {
                                   if (mine != attempt) return;
                                   if (error) return lost(mine);
                                   startSession(mine);
                                 });
                           });
  }

  void write(std::string frame) override {
    if (!open) return;
    outbox.push_back(std::move(frame));
    if (outbox.size() == 1) writeNext(attempt);
  }

  void stop() override {
    stopping = true;
    ++attempt;
    retry.cancel();
    resolver.cancel();
    if (socket) lowest().close();
  }

 protected:
  using error_code = boost::system::error_code;
  using tcp = boost::asio::ip::tcp;
  static constexpr auto connectTimeout = std::chrono::seconds(5);
  // Without a frame or a ping for this long, a server is taken as lost.
  static constexpr auto idleTimeout = std::chrono::seconds(20);

  // A fresh socket for an attempt.
  virtual void emplaceSocket() = 0;
  // After the TCP connection: TLS's own handshake first, where there is TLS.
  virtual void startSession(int mine) { handshake(mine); }

  boost::beast::tcp_stream& lowest() { return boost::beast::get_lowest_layer(*socket); }

  void handshake(int mine) {
    const std::string name =
        address.host.find(':') == std::string::npos ? address.host : "[" + address.host + "]";
    socket->async_handshake(name + ":" + address.port, address.path,
                            [this, mine](error_code error) {
                              if (mine != attempt) return;
                              if (error) return lost(mine);
                              lowest().expires_never();
                              boost::beast::websocket::stream_base::timeout timeouts{};
                              timeouts.handshake_timeout = connectTimeout;
                              timeouts.idle_timeout = idleTimeout;
                              timeouts.keep_alive_pings = true;
                              socket->set_option(timeouts);
                              socket->text(true);
                              open = true;
                              backoff.reset();
                              push({WebSocketEvent::opened, {}});
                              read(mine);
                            });
  }

  // The attempt failed or the connection broke: a new one after the backoff.
  void lost(int mine) {
    if (mine != attempt || stopping) return;
    ++attempt;
    outbox.clear();
    if (socket) lowest().close();
    if (open) push({WebSocketEvent::closed, {}});
    open = false;
    retry.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(backoff.next())));
    retry.async_wait([this](error_code error) {
      if (!error) connect();
    });
  }

  // A server that cannot be trusted is not tried again.
  void refuse(std::string reason) {
    stop();
    push({WebSocketEvent::untrusted, std::move(reason)});
  }

  WebSocketEvents push;
  ServerAddress address;
  std::optional<Socket> socket;
  int attempt = 0;  // the handlers of an abandoned attempt do nothing

 private:
  void read(int mine) {
    socket->async_read(buffer, [this, mine](error_code error, std::size_t) {
      if (mine != attempt) return;
      if (error) return lost(mine);
      push({WebSocketEvent::frame, boost::beast::buffers_to_string(buffer.data())});
      buffer.consume(buffer.size());
      read(mine);
    });
  }

  void writeNext(int mine) {
    socket->async_write(boost::asio::buffer(outbox.front()),
                        [this, mine](error_code error, std::size_t) {
                          if (mine != attempt) return;
                          if (error) return lost(mine);
                          outbox.pop_front();
                          if (!outbox.empty()) writeNext(mine);
                        });
  }

  tcp::resolver resolver{io};
  boost::asio::steady_timer retry{io};
  boost::beast::flat_buffer buffer;
  std::deque<std::string> outbox;  // the first is being written
  ReconnectBackoff backoff;
  bool open = false;
  bool stopping = false;
};
