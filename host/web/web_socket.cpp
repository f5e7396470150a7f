#include "host/web/web_socket.h"

#include <emscripten/websocket.h>

#include "host/web/web_link_bridge.h"

// The browser's handlers, each handing its event to the socket object it was set for.
struct WebSocketEvents {
  static EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent* event, void* self) {
    static_cast<WebSocket*>(self)->queue(event->socket, {WebSocket::Event::Kind::opened, {}});
    return EM_TRUE;
  }
  static EM_BOOL message(int, const EmscriptenWebSocketMessageEvent* event, void* self) {
    // A text frame arrives with its terminating zero counted; the protocol has no binary frames.
    if (!event->isText || event->numBytes == 0) return EM_TRUE;
    std::string text(reinterpret_cast<const char*>(event->data), event->numBytes - 1);
    static_cast<WebSocket*>(self)->queue(event->socket,
                                         {WebSocket::Event::Kind::message, std::move(text)});
    return EM_TRUE;
  }
  static EM_BOOL closed(int, const EmscriptenWebSocketCloseEvent* event, void* self) {
    static_cast<WebSocket*>(self)->queue(event->socket,
                                         {WebSocket::Event::Kind::closed, event->reason});
    return EM_TRUE;
  }
};

void WebSocket::open(const std::string& url) {
  close();
  events.clear();
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T created = emscripten_websocket_new(&attributes);
  if (created <= 0) {
    events.push_back({Event::Kind::closed, "The browser cannot open a WebSocket to " + url + "."});
    web_wake();
    return;
  }
  socket = created;
  state = State::connecting;
  emscripten_websocket_set_onopen_callback(socket, this, WebSocketEvents::opened);
  emscripten_websocket_set_onmessage_callback(socket, this, WebSocketEvents::message);
  // An error is always followed by a close event, which says all there is to say.
  emscripten_websocket_set_onclose_callback(socket, this, WebSocketEvents::closed);
}

void WebSocket::close() {
  if (socket == 0) return;
  // Deleting the socket drops its handlers, so it reports nothing more.
  if (state != State::closed) emscripten_websocket_close(socket, 1000, "");
  emscripten_websocket_delete(socket);
  socket = 0;
  state = State::closed;
}

bool WebSocket::send(const std::string& text) {
  if (state != State::open) return false;
  return emscripten_websocket_send_utf8_text(socket, text.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
}

std::optional<WebSocket::Event> WebSocket::next() {
  if (events.empty()) return std::nullopt;
  Event event = std::move(events.front());
  events.pop_front();
  return event;
}

void WebSocket::queue(int from, Event event) {
  if (from == 0 || from != socket) return;
  if (event.kind == Event::Kind::opened) state = State::open;
  if (event.kind == Event::Kind::closed) {
    emscripten_websocket_delete(socket);
    socket = 0;
    state = State::closed;
  }
  events.push_back(std::move(event));
  web_wake();
}
