#pragma once
// wss://: the WebSocket client's connection over TLS where the build has it (OpenSSL,
// web_socket_tls_openssl.cpp, the CMake option SKARNFELD_TLS). The server's certificate
// chain and its host name are checked against the system's trust store
// (web_socket_tls_roots.h), and against a private authority's certificates when the
// player names a file of them. Without TLS
// (web_socket_tls_none.cpp) wss:// is refused before anything is tried.
#include <memory>
#include <string>

#include "host/net/server_address.h"
#include "host/net/web_socket_connection.h"

// Whether this build speaks wss://.
bool tlsBuilt();

// A connection to a wss:// server; `authority` is a PEM file of certificates trusted
// besides the system's, or empty. Throws std::runtime_error when the file cannot be read.
std::unique_ptr<NetworkConnection> makeTlsConnection(WebSocketEvents push, ServerAddress address,
                                                     const std::string& authority);
