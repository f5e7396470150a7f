/*
 * Keeps a WebSocket connection to one server on a thread of its own and tries again after a
 * failure, with the pauses its backoff gives. Calls from outside are posted to the io_context, so
 * the connection's state is worked on by that thread and needs no lock. Results come back through
 * push into a queue under the mutex, which take empties. An attempt runs from connect to handshake
 * to a repeating read, until lost sets the timer for the next.
 */
#include "host/net/web_socket_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>

#include "host/common/link_session.h"
#include "protocol/messages.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {
constexpr auto connectTimeout = std::chrono::seconds(5);
// Without a frame or a ping for this long, a server is taken as lost.
constexpr auto idleTimeout = std::chrono::seconds(20);
}  // namespace

// Everything here runs on the network thread, handlers one after the other.
struct WebSocketClient::Connection {
  Connection(WebSocketClient& owner, ServerAddress address)
      : owner(owner), address(std::move(address)) {}

  WebSocketClient& owner;
  ServerAddress address;
  asio::io_context io;
  tcp::resolver resolver{io};
  asio::steady_timer retry{io};
  // Made anew for each attempt, as a closed stream is not used again.
  std::optional<websocket::stream<beast::tcp_stream>> socket;
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;  // the first is being written
  ReconnectBackoff backoff;
  // True from a finished handshake until the connection is lost; write and the closed event depend
  // on it.
  bool open = false;
  bool stopping = false;
  int attempt = 0;  // the handlers of an abandoned attempt do nothing

  void connect() {
    if (stopping) return;
    // Each handler carries the number of its attempt. If attempt 3 is lost, the count goes to 4
    // and the next connect makes it 5, so a late handler holding 3 returns at once.
    const int mine = ++attempt;
    socket.emplace(io);
    buffer.clear();
    socket->read_message_max(protocol::maxMessageBytes);
    resolver.async_resolve(address.host, address.port,
                           [this, mine](error_code error, tcp::resolver::results_type found) {
                             if (mine != attempt) return;
                             if (error) return lost(mine);
                             // One deadline for the connect and the handshake together; it is
                             // lifted when the handshake succeeds.
                             beast::get_lowest_layer(*socket).expires_after(connectTimeout);
                             beast::get_lowest_layer(*socket).async_connect(
                                 found, [this, mine](error_code error, const tcp::endpoint&) {
                                   if (mine != attempt) return;
                                   if (error) return lost(mine);
                                   handshake(mine);
                                 });
                           });
  }

  void handshake(int mine) {
    const std::string host = address.host + ":" + address.port;
    socket->async_handshake(host, address.path, [this, mine](error_code error) {
      if (mine != attempt) return;
      if (error) return lost(mine);
      // The TCP stream's own timer must be off before the WebSocket timeouts take over.
      beast::get_lowest_layer(*socket).expires_never();
      websocket::stream_base::timeout timeouts{};
      timeouts.handshake_timeout = connectTimeout;
      timeouts.idle_timeout = idleTimeout;
      // Pings keep a quiet but working connection from reaching the idle timeout.
      timeouts.keep_alive_pings = true;
      socket->set_option(timeouts);
      socket->text(true);
      open = true;
      backoff.reset();
      // Pushed before the first read starts, so opened comes ahead of every frame.
      owner.push({Event::opened, {}});
      read(mine);
    });
  }

  void read(int mine) {
    socket->async_read(buffer, [this, mine](error_code error, std::size_t) {
      if (mine != attempt) return;
      if (error) return lost(mine);
      owner.push({Event::frame, beast::buffers_to_string(buffer.data())});
      // async_read appends to the buffer, so without this the next frame would begin with the old
      // one.
      buffer.consume(buffer.size());
      read(mine);
    });
  }

  // A frame sent while there is no connection is dropped, not kept for the next one.
  void write(std::string frame) {
    if (!open) return;
    outbox.push_back(std::move(frame));
    // The stream allows one write at a time. Only a frame that finds the outbox empty starts
    // writing; writeNext works through the rest, keeping each at the front until its bytes are
    // out.
    if (outbox.size() == 1) writeNext(attempt);
  }

  void writeNext(int mine) {
    socket->async_write(asio::buffer(outbox.front()), [this, mine](error_code error, std::size_t) {
      if (mine != attempt) return;
      if (error) return lost(mine);
      outbox.pop_front();
      if (!outbox.empty()) writeNext(mine);
    });
  }

  // The attempt failed or the connection broke: a new one after the backoff.
  void lost(int mine) {
    if (mine != attempt || stopping) return;
    ++attempt;
    outbox.clear();
    if (socket) beast::get_lowest_layer(*socket).close();
    // An attempt that never opened reports nothing, so each closed follows an opened.
    if (open) owner.push({Event::closed, {}});
    open = false;
    retry.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(backoff.next())));
    retry.async_wait([this](error_code error) {
      if (!error) connect();
    });
  }

  void stop() {
    stopping = true;
    ++attempt;
    retry.cancel();
    resolver.cancel();
    if (socket) beast::get_lowest_layer(*socket).close();
  }
};

WebSocketClient::WebSocketClient(ServerAddress address, std::function<void()> wake)
    : wake(std::move(wake)), connection(std::make_unique<Connection>(*this, std::move(address))) {
  Connection& c = *connection;
  asio::post(c.io, [&c] { c.connect(); });
  thread = std::thread([&c] {
    // Keeps run from returning when no work is pending.
    auto guard = asio::make_work_guard(c.io);
    c.io.run();
  });
}

WebSocketClient::~WebSocketClient() {
  Connection& c = *connection;
  // Posted so that stop runs on the network thread; the join then makes sure no handler is running
  // when the connection is destroyed.
  asio::post(c.io, [&c] {
    c.stop();
    c.io.stop();
  });
  thread.join();
}

void WebSocketClient::send(const std::string& frame) {
  Connection& c = *connection;
  asio::post(c.io, [&c, frame] { c.write(frame); });
}

void WebSocketClient::push(Event event) {
  {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  // Done after the lock is released, so wake may itself call take. It runs on the network thread.
  arrived.notify_all();
  if (wake) wake();
}

std::vector<WebSocketClient::Event> WebSocketClient::take() {
  std::lock_guard lock(mutex);
  std::vector<Event> taken(std::make_move_iterator(events.begin()),
                           std::make_move_iterator(events.end()));
  events.clear();
  return taken;
}

bool WebSocketClient::waitForEvent(double seconds) {
  std::unique_lock lock(mutex);
  // Returns at once if events are already queued, and false if the time runs out with none.
  return arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return !events.empty(); });
}
