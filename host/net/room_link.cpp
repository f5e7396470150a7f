#include "host/net/room_link.h"

#include <cstdio>

namespace {

// A value in a link's query, with the signs that would end it or change it escaped.
std::string queryEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '%' || c == '&' || c == '#' || c == '+' || c == '=' || c == ' ') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      escaped += code;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string roomLink(const ServerAddress& server, const std::string& room) {
  const std::string name =
      server.host.find(':') == std::string::npos ? server.host : "[" + server.host + "]";
  const std::string ownPort = server.secure ? "443" : "80";
  const std::string authority = name + (server.port == ownPort ? "" : ":" + server.port);
  // A plain server on TLS's port would read back as TLS: it gets the page's link.
  if (server.path == "/ws" && (server.secure || server.port != "443"))
    return "skarnfeld://" + authority + "/" + room + (server.secure ? "?tls" : "");
  const std::string page = (server.secure ? "https://" : "http://") + authority + "/?room=" + room;
  return server.path == "/ws" ? page : page + "&server=" + queryEscaped(server.url());
}
