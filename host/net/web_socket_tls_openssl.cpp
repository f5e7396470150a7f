#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <stdexcept>

#include "host/net/web_socket_tls.h"
#include "host/net/web_socket_tls_roots.h"

namespace ssl = boost::asio::ssl;

namespace {

using TlsSocket =
    boost::beast::websocket::stream<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

class TlsConnection : public BeastConnection<TlsSocket> {
 public:
  TlsConnection(WebSocketEvents push, ServerAddress address, const std::string& authority)
      : BeastConnection(std::move(push), std::move(address)) {
    trustSystemRoots(context.native_handle());
    if (!authority.empty()) {
      boost::system::error_code error;
      context.load_verify_file(authority, error);
      if (error)
        throw std::runtime_error("--ca " + authority + ": no certificates read (" +
                                 error.message() + ")");
    }
    // Without this a client context would finish the handshake whatever the certificate check
    // found.
    context.set_verify_mode(ssl::verify_peer);
  }

 private:
  // The name settings belong to the stream's own SSL object, so each new socket needs them again.
  void emplaceSocket() override {
    socket.emplace(io, context);
    SSL* tls = socket->next_layer().native_handle();
    // The certificate must name the host (a DNS name or an IP address, as given).
    SSL_set1_host(tls, address.host.c_str());
    // The server's name for its virtual hosts; an IP address is never sent as one.
    boost::system::error_code notAnAddress;
    boost::asio::ip::make_address(address.host, notAnAddress);
    if (notAnAddress) SSL_set_tlsext_host_name(tls, address.host.c_str());
  }

  void startSession(int mine) override {
    socket->next_layer().async_handshake(ssl::stream_base::client, [this, mine](error_code error) {
      // A handshake of an earlier attempt may end late; it must leave before it touches the
      // current socket.
      if (mine != attempt) return;
      if (!error) return handshake(mine);
      // Tells a certificate that failed its check from any other broken handshake, such as a
      // dropped line.
      const long verified = SSL_get_verify_result(socket->next_layer().native_handle());
      if (verified != X509_V_OK)
        return refuse("the certificate of " + address.host +
                      " is refused: " + X509_verify_cert_error_string(verified));
      lost(mine);
    });
  }

  ssl::context context{ssl::context::tls_client};
};

}  // namespace

bool tlsBuilt() {
  return true;
}

std::unique_ptr<NetworkConnection> makeTlsConnection(WebSocketEvents push, ServerAddress address,
                                                     const std::string& authority) {
  return std::make_unique<TlsConnection>(std::move(push), std::move(address), authority);
}
