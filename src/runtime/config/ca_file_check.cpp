#include "runtime/config/ca_file_check.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace runtime {

size_t CountPemCertificates(const std::string& file) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "r"), BIO_free);
  size_t count = 0;
  if (bio) {
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
      X509_free(cert);
      ++count;
    }
  }
  // The end of the file reads as an error too; it must not stay for the next caller.
  ERR_clear_error();
  return count;
}

}  // namespace runtime
