#pragma once
// A certificate authority and a server certificate made for one test run: ECDSA P-256,
// valid from an hour ago for two days, written as PEM files into a folder.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

class TestCertificates {
 public:
  // `altNames` in OpenSSL's form: "IP:127.0.0.1", "DNS:localhost".
  TestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& altNames);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::filesystem::path& caFile() const { return _caFile; }
  const std::filesystem::path& certFile() const { return _certFile; }
  const std::filesystem::path& keyFile() const { return _keyFile; }
  X509* serverCert() const { return _cert; }
  EVP_PKEY* serverKey() const { return _key; }

 private:
  EVP_PKEY* _caKey = nullptr;
  X509* _ca = nullptr;
  EVP_PKEY* _key = nullptr;
  X509* _cert = nullptr;
  std::filesystem::path _caFile, _certFile, _keyFile;
};

}  // namespace testkit
