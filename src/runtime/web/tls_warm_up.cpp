#include "runtime/web/tls_warm_up.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <atomic>
#include <string_view>

namespace runtime::web {

namespace {

bool CurlUsesOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info && info->ssl_version && std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

}  // namespace

// OpenSSL 3 looks each algorithm up in its providers the first time it is used and keeps the
// answer process-wide: the first context costs ~0.9 ms, the first certificate file ~0.3 ms, the
// first key share and ciphers more. Producing one client hello and fetching the usual TLS 1.3
// algorithms leaves those answers ready for libcurl's connections.
bool WarmUpTls(const std::string& caFile) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) return false;
  if (!caFile.empty()) SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
  bool hello = false;
  if (SSL* ssl = SSL_new(context)) {
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (in && out) {
      SSL_set_bio(ssl, in, out);  // the connection owns both now
      SSL_set_connect_state(ssl);
      SSL_set_tlsext_host_name(ssl, "localhost");
      // No answer can come: the handshake stops after writing its hello.
      const int step = SSL_do_handshake(ssl);
      hello = step <= 0 && SSL_get_error(ssl, step) == SSL_ERROR_WANT_READ && BIO_pending(out) > 0;
    } else {
      BIO_free(in);
      BIO_free(out);
    }
    SSL_free(ssl);
  }
  SSL_CTX_free(context);
  for (const char* name : {"AES-128-GCM", "AES-256-GCM", "ChaCha20-Poly1305"})
    EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, name, nullptr));
  for (const char* name : {"SHA256", "SHA384"}) EVP_MD_free(EVP_MD_fetch(nullptr, name, nullptr));
  for (const char* name : {"EC", "X25519", "RSA"}) {
    if (EVP_PKEY_CTX* keys = EVP_PKEY_CTX_new_from_name(nullptr, name, nullptr)) EVP_PKEY_CTX_free(keys);
  }
  return hello;
}

TlsWarmUp::TlsWarmUp(std::string caFile) {
  if (!CurlUsesOpenSsl()) return;
  _worker = std::thread([caFile = std::move(caFile)] { WarmUpTls(caFile); });
}

std::unique_ptr<TlsWarmUp> TlsWarmUp::Once(std::string caFile) {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return nullptr;
  return std::make_unique<TlsWarmUp>(std::move(caFile));
}

TlsWarmUp::~TlsWarmUp() {
  if (_worker.joinable()) _worker.join();
}

}  // namespace runtime::web
