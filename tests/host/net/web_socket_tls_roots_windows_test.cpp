// The roots of Windows's certificate store are OpenSSL's trusted roots for wss://: each
// root that OpenSSL reads is in the store of a context fed by trustSystemRoots and
// verifies as trusted there, and in no context without them.
#include <windows.h>
// After windows.h, which it needs.
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <wincrypt.h>

#include <memory>
#include <vector>

#include "host/net/web_socket_tls_roots.h"

namespace {

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

std::vector<Certificate> windowsRoots() {
  std::vector<Certificate> roots;
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (!store) return roots;
  for (PCCERT_CONTEXT root = CertEnumCertificatesInStore(store, nullptr); root;
       root = CertEnumCertificatesInStore(store, root)) {
    const unsigned char* bytes = root->pbCertEncoded;
    if (X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(root->cbCertEncoded)))
      roots.emplace_back(certificate);
  }
  CertCloseStore(store, 0);
  return roots;
}

// Whether `certificate` verifies against the context's trusted store (its dates aside, as
// a store may keep expired roots).
bool trusted(SSL_CTX* context, X509* certificate) {
  X509_STORE_CTX* check = X509_STORE_CTX_new();
  X509_STORE_CTX_init(check, SSL_CTX_get_cert_store(context), certificate, nullptr);
  X509_STORE_CTX_set_flags(check, X509_V_FLAG_NO_CHECK_TIME);
  const bool verified = X509_verify_cert(check) == 1;
  X509_STORE_CTX_free(check);
  return verified;
}

// How many roots of `roots` have the subject of `root` (a renewed root may keep its name,
// and OpenSSL then checks a chain against the first it finds).
size_t namesakes(const std::vector<Certificate>& roots, X509* root) {
  size_t count = 0;
  for (const Certificate& other : roots)
    count += X509_NAME_cmp(X509_get_subject_name(other.get()), X509_get_subject_name(root)) == 0;
  return count;
}

TEST(WindowsTrustedRoots, EveryRootOfTheStoreIsTrustedForWss) {
  const std::vector<Certificate> roots = windowsRoots();
  ASSERT_FALSE(roots.empty()) << "Windows's ROOT store holds certificates";
  SSL_CTX* fed = SSL_CTX_new(TLS_client_method());
  SSL_CTX* bare = SSL_CTX_new(TLS_client_method());
  trustSystemRoots(fed);
  STACK_OF(X509)* held = X509_STORE_get1_all_certs(SSL_CTX_get_cert_store(fed));
  for (const Certificate& root : roots) {
    char name[256];
    X509_NAME_oneline(X509_get_subject_name(root.get()), name, sizeof name);
    bool found = false;
    for (int k = 0; k < sk_X509_num(held); ++k)
      found |= X509_cmp(sk_X509_value(held, k), root.get()) == 0;
    EXPECT_TRUE(found) << name << ": in OpenSSL's store";
    if (namesakes(roots, root.get()) == 1) EXPECT_TRUE(trusted(fed, root.get())) << name;
    EXPECT_FALSE(trusted(bare, root.get())) << name << ": trusted without the store";
  }
  sk_X509_pop_free(held, X509_free);
  SSL_CTX_free(fed);
  SSL_CTX_free(bare);
}

}  // namespace
