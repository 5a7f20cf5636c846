#pragma once
// The TLS library's one-time costs, paid on a worker while the process starts instead of inside
// the first handshake on the main thread.
#include <memory>
#include <string>
#include <thread>

namespace runtime::web {

class TlsWarmUp {
 public:
  // Starts at once when libcurl speaks TLS through OpenSSL; otherwise does nothing.
  explicit TlsWarmUp(std::string caFile);
  ~TlsWarmUp();  // waits for the worker
  // The first call of the process starts one; later ones return none.
  static std::unique_ptr<TlsWarmUp> Once(std::string caFile);
  TlsWarmUp(const TlsWarmUp&) = delete;
  TlsWarmUp& operator=(const TlsWarmUp&) = delete;

 private:
  std::thread _worker;
};

// What the worker does; true when a client hello could be produced. Exposed for tests.
bool WarmUpTls(const std::string& caFile);

}  // namespace runtime::web
