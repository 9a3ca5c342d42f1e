// TLS is verified: a server on 127.0.0.1 whose certificate no authority signed is refused, and
// so is one that does not speak TLS at all. The certificate is made here, in memory.
#include "engine/net/HttpClient.h"

#include "harness/HttpPolling.h"
#include "harness/LocalServer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace engine::net {
namespace {

using testing_support::LocalServer;

// An https server for 127.0.0.1 with a self-signed certificate (the name matches; only the
// signer is unknown).
std::unique_ptr<httplib::Server> SelfSignedServer() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(cert, san, -1);
  X509_EXTENSION_free(san);
  X509_sign(cert, key, EVP_sha256());
  auto server = std::make_unique<httplib::SSLServer>(cert, key);  // takes its own references
  X509_free(cert);
  EVP_PKEY_free(key);
  return server;
}

void Routes(httplib::Server& s, LocalServer&) {
  s.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
}

TEST(HttpClientTls, UnverifiablePeersAreRefused) {
  LocalServer tls{Routes, SelfSignedServer()};
  LocalServer plain{Routes};
  ASSERT_EQ(tls.Url("/ok").rfind("https://", 0), 0u);
  struct Case {
    const char* name;
    std::string url;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"self-signed certificate", tls.Url("/ok"), "tls verification failed"},
      {"no TLS on the other end", "https://127.0.0.1:" + std::to_string(plain.port()) + "/ok", "tls handshake failed"},
  };
  HttpClient http;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Response> res = Fetch(http, Request{.url = c.url});
    ASSERT_TRUE(res.has_value());
    EXPECT_FALSE(res->ok);
    EXPECT_EQ(res->status, 0);
    EXPECT_EQ(res->error, c.error);
  }
}

}  // namespace
}  // namespace engine::net
