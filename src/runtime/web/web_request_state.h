#pragma once
// The shared state of one engine request: kept by the request object, its completion
// operations and, while in flight, the transport.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/web.h"

namespace runtime {
class WebTransport;
}

namespace engine::detail {

struct WebRequestState {
  // What to send.
  std::string url;
  std::string method;  // "GET", "POST", "PUT", "HEAD"
  HeaderList headers;
  bool hasUploadBody = false;
  std::string uploadBody;
  std::string defaultContentType;  // used unless a Content-Type header is set
  int timeoutSeconds = 0;
  std::string downloadPath;  // empty: body in memory
  bool decodeTexture = false;

  // What came back.
  bool sent = false;
  bool done = false;
  WebRequestResult result = WebRequestResult::InProgress;
  int64_t responseCode = 0;
  std::string error;
  bool hasDownloadHandler = true;
  DownloadHandler handler{this};
  std::string body;
  HeaderList responseHeaders;
  std::string reason;
  uint64_t downloaded = 0;
  int64_t expectedLength = -1;
  std::shared_ptr<Texture2D> texture;

  // The transfer, while in flight.
  runtime::WebTransport* transport = nullptr;
  std::string escapedUrl;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::FILE* file = nullptr;
  std::string tempPath;
  bool writeFailed = false;
  bool paused = false;  // over this frame's budget; resumed by the next pump
  char errorBuffer[CURL_ERROR_SIZE] = {};

  WebRequestState() = default;
  WebRequestState(const WebRequestState&) = delete;
  WebRequestState& operator=(const WebRequestState&) = delete;
};

}  // namespace engine::detail
