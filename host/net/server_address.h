#pragma once
// The addresses players have, read as the page reads them (host/web/site/friend.js): a
// server as https://HOST[:PORT], http://HOST[:PORT], HOST[:PORT] or ws(s)://HOST[:PORT][/PATH],
// and a room to join as its code, the page's link or a skarnfeld: link.
#include <optional>
#include <stdexcept>
#include <string>

struct ServerAddress {
  bool secure = false;  // wss://: TLS, the certificate checked
  std::string host;     // an IPv6 address without its brackets
  std::string port = "80";
  std::string path = "/ws";  // with the query, if any

  // The WebSocket URL, in the page's form: "wss://example.org/ws", "ws://[::1]:8765/ws".
  std::string url() const;
};

// The server of one machine, for a server started with its defaults.
constexpr const char* defaultServerUrl = "ws://127.0.0.1:8765/ws";

// The server's WebSocket from an address as a player gives it: http:// is ws:// and
// https:// is wss://, no scheme is ws://, the path /ws unless one is given. `securePage`
// reads it as a page served over https does: every scheme becomes wss://. Throws
// std::invalid_argument saying what is wrong.
ServerAddress parseServerUrl(const std::string& text, bool securePage = false);

// A room to join: the code, and the server when the link names one.
struct JoinTarget {
  std::string room;  // the code in its written form, "K7QM-2XPA"
  std::optional<ServerAddress> server;
};

// A room's code as typed ("k7qm2xpa" too), the page's link (https://HOST/?room=CODE, with
// server=ADDRESS when the page was given one; without it the server of the page's own host)
// or a skarnfeld://HOST[:PORT]/CODE link (the server as HOST[:PORT] would be; with ?tls, or
// on port 443, as wss://HOST[:PORT]). Throws std::invalid_argument saying what is wrong.
JoinTarget parseJoinTarget(const std::string& text);
