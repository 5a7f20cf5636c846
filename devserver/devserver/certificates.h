#pragma once

#include <filesystem>

namespace devserver {

struct CertificatePaths {
  std::filesystem::path caCert;
  std::filesystem::path serverCert;
  std::filesystem::path serverKey;
};

// Creates, on first use, a local certificate authority and a server certificate it signs (ECDSA
// P-256) for localhost, 127.0.0.1 and ::1 in `dataDir`; later starts reuse them.
CertificatePaths EnsureCertificates(const std::filesystem::path& dataDir);

}  // namespace devserver
