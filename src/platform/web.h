#pragma once
// Web requests. Two facilities:
//
//  - WebRequest: the engine's request, polled once per frame on the main thread. Send it,
//    then check isDone() each frame or `co_await request.SendWebRequest()` inside a task.
//    HTTP error statuses are answers, not transport failures: result() is ProtocolError and
//    error() reads like "HTTP/1.1 404 Not Found", with the status and body still available.
//
//  - HttpClient: requests run on worker threads; SendAsync gives a task whose result is
//    handed to the main thread through the main-thread queue, so it resumes in the frame
//    loop after that queue is drained, never on a worker.
//
// Both verify the TLS peer and host name, always.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/task.h"

namespace engine {

namespace detail {
struct WebRequestState;
}

class Texture2D;  // platform/engine/ui_controls.h

using HeaderList = std::vector<std::pair<std::string, std::string>>;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// The standard reason phrase of an HTTP status ("Not Found"); empty for an unknown code.
std::string HttpReasonPhrase(int64_t status);

// Where the answer's body goes. Requests without a body to receive (HEAD) have none.
class DownloadHandler {
 public:
  explicit DownloadHandler(const detail::WebRequestState* state) : _state(state) {}
  // The body as text (UTF-8, as received); empty while a file download writes to its file.
  const std::string& text() const;
  std::span<const uint8_t> data() const;
  // The file the body is written to; empty for an in-memory body.
  const std::string& filePath() const;
  // The decoded picture of a texture request that succeeded; null otherwise.
  std::shared_ptr<Texture2D> texture() const;

 private:
  const detail::WebRequestState* _state;
};

// Completion of a sent request. Cheap to copy; awaitable in a task.
class WebRequestAsyncOperation {
 public:
  explicit WebRequestAsyncOperation(std::shared_ptr<detail::WebRequestState> state) : _state(std::move(state)) {}
  bool isDone() const;
  float progress() const;

  auto operator co_await() const {
    return WaitUntil([op = *this] { return op.isDone(); });
  }

 private:
  std::shared_ptr<detail::WebRequestState> _state;
};

class WebRequest {
 public:
  static WebRequest Get(std::string url);
  // application/x-www-form-urlencoded; names and values are percent-encoded.
  static WebRequest Post(std::string url, const HeaderList& form);
  static WebRequest PostRaw(std::string url, std::string body, std::string contentType);
  // Raw body; no content type unless one is set as a request header.
  static WebRequest Put(std::string url, std::string body);
  static WebRequest Head(std::string url);
  // A texture download: a PNG or JPEG body of a successful answer is decoded into
  // downloadHandler()->texture(); an error status is never decoded. A body that does not
  // decode ends the request as DataProcessingError, its bytes still readable. The body stays
  // in memory (no SetDownloadFile).
  static WebRequest GetTexture(std::string url);

  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  // A request still in flight is aborted.
  ~WebRequest();

  const std::string& url() const;
  const std::string& method() const;

  // Replaces a header of the same name (any letter case). Only before sending.
  void SetRequestHeader(const std::string& name, std::string value);
  // Whole seconds; 0 means none.
  void SetTimeout(int seconds);
  int timeout() const;
  // Writes the body to `path` through a temporary file renamed over it once the whole body
  // arrived; on failure the old file stays as it was. Only before sending.
  void SetDownloadFile(std::string path);

  // Starts the request on the current web transport. Only once.
  WebRequestAsyncOperation SendWebRequest();
  void Abort();

  bool isDone() const;
  WebRequestResult result() const;
  // 0 when no answer came.
  int64_t responseCode() const;
  // Empty when none.
  const std::string& error() const;
  // Null when the request receives no body (HEAD).
  const DownloadHandler* downloadHandler() const;
  // Any letter case; none when the answer had no such header.
  std::optional<std::string> GetResponseHeader(const std::string& name) const;
  const HeaderList& GetResponseHeaders() const;
  // 0..1; 1 once done.
  float downloadProgress() const;
  uint64_t downloadedBytes() const;

 private:
  explicit WebRequest(std::shared_ptr<detail::WebRequestState> state);
  std::shared_ptr<detail::WebRequestState> _state;
};

// --- HTTP client ---

enum class HttpMethod { Get, Post, Put, Head };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url{};
  HeaderList headers{};
  std::string body{};
  std::string contentType{};  // none when empty
  int timeoutMs = 0;          // 0: none
};

struct HttpResponse {
  int64_t statusCode = 0;  // 0 when no answer came
  std::string reasonPhrase{};
  HeaderList headers{};
  std::string body{};
  bool timedOut = false;
  std::string error{};  // transport failure text; empty when an answer came

  bool IsSuccessStatusCode() const { return statusCode >= 200 && statusCode <= 299; }
  std::optional<std::string> GetHeader(const std::string& name) const;
};

struct HttpClientOptions {
  std::string caFile{};  // empty: the engine transport's CA file when it has one, else the system's store
  int threads = 2;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  // Joins the workers. Requests still queued or in flight are dropped: their tasks are
  // left suspended, safe to destroy.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Runs when awaited or started. After shutdown the result carries an error at once.
  Task<HttpResponse> SendAsync(HttpRequest request);
  void Shutdown();

  struct Impl;

 private:
  std::shared_ptr<Impl> _impl;
};

}  // namespace engine
