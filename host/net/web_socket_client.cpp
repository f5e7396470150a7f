/*
 * Runs a connection on a thread of its own and carries its events back to the host. Calls from the
 * host are posted to the connection's io_context, where one thread runs them in turn, so the
 * connection needs no lock. Events come back through push into a queue under the mutex, for take
 * and waitForEvent.
 */
#include "host/net/web_socket_client.h"

#include <boost/asio/post.hpp>
#include <chrono>

#include "host/net/web_socket_connection.h"
#include "host/net/web_socket_tls.h"

namespace {

class PlainConnection
    : public BeastConnection<boost::beast::websocket::stream<boost::beast::tcp_stream>> {
 public:
  using BeastConnection::BeastConnection;

 private:
  // Destroys the socket of the attempt before, if there was one, and makes a new one on the same
  // io_context.
  void emplaceSocket() override { socket.emplace(io); }
};

}  // namespace

WebSocketClient::WebSocketClient(ServerAddress address, const std::string& authority,
                                 std::function<void()> wake)
    : wake(std::move(wake)) {
  WebSocketEvents events = [this](Event event) { push(std::move(event)); };
  if (address.secure) {
    connection = makeTlsConnection(std::move(events), std::move(address), authority);
  } else {
    connection = std::make_unique<PlainConnection>(std::move(events), std::move(address));
  }
  NetworkConnection& c = *connection;
  boost::asio::post(c.io, [&c] { c.connect(); });
  thread = std::thread([&c] {
    // Keeps run() from returning while no handler is pending, so that frames posted later are
    // still handled.
    auto guard = boost::asio::make_work_guard(c.io);
    c.io.run();
  });
}

WebSocketClient::~WebSocketClient() {
  NetworkConnection& c = *connection;
  // Posted, so that the connection is stopped on its own thread. io.stop() ends run() despite the
  // work guard, and the join comes before the queue and mutex that handlers use are destroyed.
  boost::asio::post(c.io, [&c] {
    c.stop();
    c.io.stop();
  });
  thread.join();
}

void WebSocketClient::send(const std::string& frame) {
  NetworkConnection& c = *connection;
  // The handler holds its own copy of the frame, as the caller's string may be gone when it runs.
  boost::asio::post(c.io, [&c, frame] { c.write(frame); });
}

void WebSocketClient::push(Event event) {
  {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  arrived.notify_all();
  // Called with the mutex released, so that a wake that calls take() does not deadlock.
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
  // Returns at once when an event is already queued; a spurious wakeup does not end the wait.
  return arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return !events.empty(); });
}
