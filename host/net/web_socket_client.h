#pragma once
// The desktop's WebSocket to the server, on a thread of its own: it connects, keeps
// connecting again after a lost connection or server (waiting longer each time), and
// hands what happens to the host's thread through a locked queue.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/net/server_address.h"

class WebSocketClient {
 public:
  struct Event {
    enum Kind { opened, closed, frame } kind;
    std::string text;  // a frame's
  };
  // Starts connecting at once. `wake` is called on the network thread after each new
  // event, for a host that sleeps on events of its own.
  WebSocketClient(ServerAddress address, std::function<void()> wake = {});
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
  struct Connection;
  void push(Event event);

  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Event> events;
  std::function<void()> wake;
  std::unique_ptr<Connection> connection;  // lives on the network thread
  std::thread thread;
};
