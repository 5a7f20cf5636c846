#pragma once
// A CA file that holds no certificate makes every TLS request fail later, far from its cause.
#include <cstddef>
#include <string>

namespace runtime {

// The PEM certificates at the start of `file` that OpenSSL reads (0 for an unreadable file).
size_t CountPemCertificates(const std::string& file);

}  // namespace runtime
