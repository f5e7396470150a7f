// Windows keeps its trusted roots in the certificate store, not in files OpenSSL reads:
// each certificate of the system's "ROOT" store is copied into the context's store.
#include <windows.h>
// After windows.h, which it needs; OpenSSL's headers undo its clashing names.
#include <openssl/x509.h>
#include <wincrypt.h>

#include <stdexcept>

#include "host/net/web_socket_tls_roots.h"

void trustSystemRoots(SSL_CTX* context) {
  HCERTSTORE roots = CertOpenSystemStoreW(0, L"ROOT");
  if (!roots) throw std::runtime_error("Windows's store of trusted certificates cannot be opened");
  X509_STORE* trusted = SSL_CTX_get_cert_store(context);
  for (PCCERT_CONTEXT root = CertEnumCertificatesInStore(roots, nullptr); root;
       root = CertEnumCertificatesInStore(roots, root)) {
    const unsigned char* bytes = root->pbCertEncoded;
    // A certificate OpenSSL cannot read is left out; the others still count.
    if (X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(root->cbCertEncoded))) {
      X509_STORE_add_cert(trusted, certificate);
      X509_free(certificate);
    }
  }
  CertCloseStore(roots, 0);
}
