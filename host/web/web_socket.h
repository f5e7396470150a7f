#pragma once
// A WebSocket to the server on Emscripten's WebSocket API: text frames out, and what the
// browser reports (opened, a message, closed) queued for the host to take on its own turn.
// Each event ends the game's wait in the page, so that the host takes it at once.
#include <deque>
#include <optional>
#include <string>

class WebSocket {
 public:
  struct Event {
    enum class Kind { opened, message, closed };
    Kind kind = Kind::closed;
    std::string text;  // a message's text, or why the socket closed
  };

  // The object must outlive its sockets' last events: it lives as long as the engine.
  WebSocket() = default;
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Connects to `url` (ws:// or wss://), leaving any socket before and the events not yet
  // taken. A socket the browser refuses reports closed at once.
  void open(const std::string& url);
  // Closes the socket; it reports nothing more.
  void close();
  bool isOpen() const { return state == State::open; }
  // Sends one text frame; false when the socket is not open.
  bool send(const std::string& text);
  // The oldest event not yet taken.
  std::optional<Event> next();

 private:
  enum class State { closed, connecting, open };
  // Queues an event of the browser's socket `from`; one of a socket left is dropped.
  void queue(int from, Event event);
  friend struct WebSocketEvents;

  int socket = 0;  // the browser's handle, 0 for none
  State state = State::closed;
  std::deque<Event> events;
};
