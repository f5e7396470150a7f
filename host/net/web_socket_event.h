#pragma once
// What the WebSocket client's connection tells the host's thread (header-only).
#include <functional>
#include <string>

struct WebSocketEvent {
  enum Kind {
    opened,
    closed,
    frame,
    untrusted,  // the server's certificate was refused: no more attempts
  } kind;
  std::string text;  // a frame's, or why the certificate was refused
};
using WebSocketEvents = std::function<void(WebSocketEvent)>;
