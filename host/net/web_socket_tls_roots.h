#pragma once
// The roots a wss:// server's certificate chain may end at, as this system keeps them:
// Debian's ca-certificates through OpenSSL's default paths on Linux, the certificate
// store's "ROOT" on Windows.
#include <openssl/ssl.h>

// Adds the system's trusted roots to the context's store. Throws std::runtime_error when
// the system's store cannot be opened.
void trustSystemRoots(SSL_CTX* context);
