#pragma once
// The engine requests' transport: one libcurl multi handle and a share handle (DNS, TLS
// sessions), pumped once per frame on the main thread without ever waiting. Connections
// stay open between requests to the same host.
//
// The world owns one and registers Pump() as a frame pump; WebRequest finds it through
// Current(), so nothing keeps a reference to it.
#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/web/tls_warm_up.h"

namespace engine::detail {
struct WebRequestState;
}

namespace runtime {

struct WebTransportOptions {
  std::string caFile;  // empty: the system's trust store
  // Body bytes taken in per frame, over all transfers: a fast line otherwise hands a whole
  // bundle (decrypted and written out) to one frame. The rest waits, paused, for the next one.
  size_t bytesPerFrame = 512 * 1024;
};

class WebTransport {
 public:
  explicit WebTransport(WebTransportOptions options = {});
  // Requests still in flight end as aborted.
  ~WebTransport();
  WebTransport(const WebTransport&) = delete;
  WebTransport& operator=(const WebTransport&) = delete;

  // The transport new requests use; null when none. A transport being destroyed stops
  // being current.
  static WebTransport* Current();
  static void SetCurrent(WebTransport* transport);

  // Every engine request that ends (answered, failed or aborted), on the main thread: what a
  // trace or a debug console shows. The URL is as the caller gave it.
  using CompletionListener =
      std::function<void(const std::string& method, const std::string& url, int64_t status, const std::string& error)>;
  static int AddCompletionListener(CompletionListener listener);
  static void RemoveCompletionListener(int id);
  // Tells the listeners of a request that ended elsewhere (the HTTP client's); main thread only.
  static void NotifyCompletion(const std::string& method, const std::string& url, int64_t status,
                               const std::string& error);

  // Advances every transfer and finishes those that completed. Never blocks.
  void Pump();
  size_t activeCount() const { return _active.size(); }
  const WebTransportOptions& options() const { return _options; }

  // Used by WebRequest.
  void Start(const std::shared_ptr<engine::detail::WebRequestState>& state);
  void Abort(engine::detail::WebRequestState& state);
  // Used by the transfers' body callback: whether `bytes` more fit into this frame.
  bool TakeFromBudget(size_t bytes);

 private:
  void Finish(engine::detail::WebRequestState& state, CURLcode code);
  std::shared_ptr<engine::detail::WebRequestState> Release(engine::detail::WebRequestState& state);

  WebTransportOptions _options;
  CURLM* _multi = nullptr;
  CURLSH* _share = nullptr;
  std::vector<std::shared_ptr<engine::detail::WebRequestState>> _active;
  size_t _takenThisFrame = 0;
  std::unique_ptr<web::TlsWarmUp> _warmUp;  // the process's first transport only
};

}  // namespace runtime
