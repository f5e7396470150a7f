/*
 * Takes the place of the TLS connection in a build without OpenSSL: asking for one always throws.
 */
#include <stdexcept>

#include "host/net/web_socket_tls.h"

bool tlsBuilt() {
  return false;
}

std::unique_ptr<NetworkConnection> makeTlsConnection(WebSocketEvents, ServerAddress,
                                                     const std::string&) {
  throw std::runtime_error("this build of the game has no TLS: it cannot reach a wss:// server");
}
