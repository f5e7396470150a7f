#pragma once
// The desktop's WebSocket to the server, on a thread of its own: it connects, keeps
// connecting again after a lost connection or server (waiting longer each time), and
// hands what happens to the host's thread through a locked queue. A wss:// server is
// reached over TLS (web_socket_tls.h).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/server_address.h"
#include "host/net/web_socket_event.h"

class NetworkConnection;  // web_socket_connection.h

class WebSocketClient {
 public:
  using Event = WebSocketEvent;
  // Starts connecting at once. `authority` as for makeTlsConnection. `wake` is called on
  // the network thread after each new event, for a host that sleeps on events of its own.
  // Throws std::runtime_error when a wss:// server cannot be tried (no TLS in this
  // build, an authority's file that cannot be read).
  WebSocketClient(ServerAddress address, const std::string& authority = "",
                  std::function<void()> wake = {});
  ~WebSocketClient();  // closes the connection and ends the thread
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // A text frame for the server; dropped when no connection is open.
  void send(const std::string& frame);
  // The events since the last call, in order.
  std::vector<Event> take();
  // Waits up to `seconds` for an event; whether one is waiting.
  bool waitForEvent(double seconds);

 private:
  void push(Event event);

  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Event> events;
  std::function<void()> wake;
  std::unique_ptr<NetworkConnection> connection;  // lives on the network thread
  std::thread thread;
};
