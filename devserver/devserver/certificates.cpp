/*
 * Makes a private certificate authority and a localhost server certificate signed by it, and
 * stores them as PEM files. EnsureCertificates returns early when all three files exist; otherwise
 * it builds the CA first, because the server certificate takes its issuer name, key identifier and
 * signature from it. Each certificate goes through the same order: basic fields, issuer,
 * extensions, then the signature, which covers everything before it. OpenSSL failures caught by
 * Check become exceptions, and the owning pointers free what was built so far.
 */
#include "devserver/certificates.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "devserver/files.h"

namespace devserver {

namespace {

// Carries the OpenSSL free function in the type, so these unique_ptrs need no stored function
// pointer.
template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key");
  return key;
}

// The context gives OpenSSL both certificates: "hash" is computed from the subject's public key,
// and "keyid:always" copies the issuer's key identifier, which must therefore already be there.
// X509_add_ext stores a copy, so ours is freed.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Returns a certificate without issuer, extensions or signature; the caller adds them in that
// order.
CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, long days) {
  CertPtr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  BIGNUM* serial = BN_new();
  // 120 random bits fit the 20 bytes allowed for a serial, and make it very unlikely that two
  // certificates of this issuer share one.
  BN_rand(serial, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
  BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
  BN_free(serial);
  // Starting an hour in the past lets a client whose clock is slightly behind accept the new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Companion local"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

std::string KeyPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the string must copy it before the BIO is freed on
  // return.
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

std::string CertPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  Check(PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

}  // namespace

// Only the presence of the files is tested. Removing one of them makes the next start replace all
// three under a new CA, which clients must then be given.
CertificatePaths EnsureCertificates(const std::filesystem::path& dataDir) {
  CertificatePaths paths{dataDir / "ca.pem", dataDir / "server.pem", dataDir / "server.key"};
  if (std::filesystem::exists(paths.caCert) && std::filesystem::exists(paths.serverCert) &&
      std::filesystem::exists(paths.serverKey)) {
    return paths;
  }

  KeyPtr caKey = NewKey();
  CertPtr ca = NewCertificate(caKey.get(), "Companion local CA", 3650);
  // Issuer equals subject, which makes this a self-signed root.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  // pathlen:0 lets the CA sign end certificates but no further CAs below it.
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

  KeyPtr serverKey = NewKey();
  CertPtr server = NewCertificate(serverKey.get(), "localhost", 825);
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // Clients match the host they connect to against this list, so another name or address has to be
  // added here and the files made again.
  AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

  // The CA key is never stored: nothing can sign another certificate that the app would trust.
  WriteFileAtomically(paths.serverKey, KeyPem(serverKey.get()), 0600);
  // The server's own certificate comes first and its issuer after it, the order in which TLS sends
  // a chain.
  WriteFileAtomically(paths.serverCert, CertPem(server.get()) + CertPem(ca.get()), 0644);
  // Written last: its presence marks a complete set.
  WriteFileAtomically(paths.caCert, CertPem(ca.get()), 0644);
  return paths;
}

}  // namespace devserver
