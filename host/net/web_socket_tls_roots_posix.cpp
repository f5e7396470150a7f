/*
 * Lets OpenSSL find the roots in its default places; 1 means success.
 */
#include <stdexcept>

#include "host/net/web_socket_tls_roots.h"

void trustSystemRoots(SSL_CTX* context) {
  if (SSL_CTX_set_default_verify_paths(context) != 1)
    throw std::runtime_error("the system's trusted certificates cannot be read");
}
