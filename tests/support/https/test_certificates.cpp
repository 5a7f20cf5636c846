/*
 * Builds a self-signed CA and a server certificate issued by it, then writes both certificates and
 * the server's key as PEM files; the CA's key is not written. Each certificate goes through the
 * same order of key, basic fields, extensions and signature, because the signature covers
 * everything set before it. The CA comes first, as the server certificate takes its issuer name
 * and authority key identifier from it.
 */
#include "tests/support/https/test_certificates.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace testkit {

namespace {

// Takes the oldest entry off this thread's OpenSSL error queue for the message.
[[noreturn]] void Fail(const std::string& what) {
  char buffer[256] = {};
  ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
  throw std::runtime_error("test certificate: " + what + ": " + buffer);
}

EVP_PKEY* NewKey() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) Fail("key generation");
  return key;
}

// The context names the two certificates from which values such as "hash" and "keyid" are
// computed. X509_add_ext stores a copy, so the extension made here is freed.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) Fail("extension " + value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Issued by `issuer` (itself when null); signed later, once its extensions are in.
X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer) {
  X509* cert = X509_new();
  if (!cert) Fail("certificate");
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Companion tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  // The public key must be set by now, since "hash" is computed from it. "keyid" copies the
  // issuer's subject key identifier, which the CA received in this same step.
  AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  if (issuer) AddExtension(cert, signer, NID_authority_key_identifier, "keyid");
  return cert;
}

void Sign(X509* cert, EVP_PKEY* key) {
  if (X509_sign(cert, key, EVP_sha256()) <= 0) Fail("signing");
}

// Writes the certificate when `cert` is given and otherwise the private key, without a passphrase.
// The file is closed before a failure is thrown.
void WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("test certificate: cannot write " + path.string());
  const bool ok =
      cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  if (!ok) Fail("writing " + path.string());
}

}  // namespace

TestCertificates::TestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& altNames) {
  _caKey = NewKey();
  _ca = NewCertificate(_caKey, "Companion test CA", nullptr);
  AddExtension(_ca, _ca, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(_ca, _ca, NID_key_usage, "critical,keyCertSign,cRLSign");
  Sign(_ca, _caKey);

  _key = NewKey();
  _cert = NewCertificate(_key, "Companion test server", _ca);
  AddExtension(_cert, _ca, NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(_cert, _ca, NID_key_usage, "critical,digitalSignature");
  AddExtension(_cert, _ca, NID_ext_key_usage, "serverAuth");
  std::string san;
  for (const auto& n : altNames) san += (san.empty() ? "" : ",") + n;
  if (!san.empty()) AddExtension(_cert, _ca, NID_subject_alt_name, san);
  Sign(_cert, _caKey);

  _caFile = folder / "ca.pem";
  _certFile = folder / "server.pem";
  _keyFile = folder / "server.key";
  WritePem(_caFile, _ca, nullptr);
  WritePem(_certFile, _cert, nullptr);
  WritePem(_keyFile, nullptr, _key);
}

TestCertificates::~TestCertificates() {
  X509_free(_cert);
  EVP_PKEY_free(_key);
  X509_free(_ca);
  EVP_PKEY_free(_caKey);
}

}  // namespace testkit
